#include "action_executor.h"

#include "config.h"
#include "platform/input_backend.h"
#include "platform/input_pacing.h"
#include "switches.h"

namespace telvorin {

ActionExecutor::ActionExecutor(InputBackend& input, TConfig& config, SwitchState& switches,
                               LaunchCall launch, SessionCall session, QObject* parent)
    : QObject(parent), m_input(input), m_config(config), m_switches(switches),
      m_launch(std::move(launch)), m_session(std::move(session)) {
    m_movementTimer.setInterval(kContinuousIntervalMs);
    connect(&m_movementTimer, &QTimer::timeout, this, &ActionExecutor::onMovementTick);
}

ActionOutcome ActionExecutor::ExecuteAction(const QString& kind, const QString& parameter) {
    switch (actionKindFromText(kind)) {
    case ActionKind::Keyboard:
        replayKeys(decodeKeySequence(parameter));
        break;
    case ActionKind::Mouse:
        runMouse(decodeMouseCommand(parameter));
        break;
    case ActionKind::Launch: {
        const auto launch = decodeLaunchParameter(parameter);
        m_launch(launch.file, launch.parameters);
        break;
    }
    case ActionKind::SwitchChange:
        m_switches.apply(decodeSwitchChange(parameter));
        break;
    case ActionKind::Function:
        return runFunction(decodeSystemFunction(parameter));
    case ActionKind::None:
        break;
    }
    return {};
}

void ActionExecutor::replayKeys(const std::vector<KeyToken>& tokens) {
    for (const KeyToken& token : tokens) {
        if (token.press)
            m_input.pressKey(token.code);
        else
            m_input.releaseKey(token.code);
    }
}

void ActionExecutor::runMouse(const MouseCommand& command) {
    if (command.type == MouseCommand::Type::Button) {
        playButton(m_input, command.button, command.buttonAction != ButtonAction::Release,
                   command.buttonAction != ButtonAction::Press, command.repeat);
        return;
    }
    for (int round = 0; round < command.repeat; ++round) {
        switch (command.type) {
        case MouseCommand::Type::Wheel:
            m_input.turnWheel(command.wheel);
            break;
        case MouseCommand::Type::Step:
            m_input.move(command.dx, command.dy);
            break;
        case MouseCommand::Type::Continuous:
            m_continuousMove += QPoint(command.dx, command.dy);
            if (command.stop)
                m_continuousMove = {};
            // Starting a running timer would restart its period; leave it be.
            if (m_continuousMove.isNull())
                m_movementTimer.stop();
            else if (!m_movementTimer.isActive())
                m_movementTimer.start();
            break;
        case MouseCommand::Type::Button: // played above
        case MouseCommand::Type::None:
            break;
        }
    }
}

void ActionExecutor::onMovementTick() {
    if (m_continuousMove.isNull()) {
        m_movementTimer.stop();
        return;
    }
    m_input.move(m_continuousMove.x(), m_continuousMove.y());
}

ActionOutcome ActionExecutor::runFunction(SystemFunction function) {
    switch (function) {
    case SystemFunction::ShowSwitchState:
        return {.osdText = m_switches.describe(m_config.switchNames)};
    case SystemFunction::Reboot:
        m_session(SessionAction::Reboot);
        break;
    case SystemFunction::NextApplication:
        playChord(m_input, kNextWindowChord);
        break;
    case SystemFunction::PreviousApplication:
        playChord(m_input, kPreviousWindowChord);
        break;
    case SystemFunction::ToggleOsd:
        m_config.ShowOsd = !m_config.ShowOsd;
        emit showOsdChanged();
        break;
    case SystemFunction::LogOff:
        m_session(SessionAction::LogOff);
        break;
    case SystemFunction::CloseApplication:
        playChord(m_input, kCloseWindowChord);
        break;
    case SystemFunction::Shutdown:
        m_session(SessionAction::PowerOff);
        break;
    case SystemFunction::StopAfterNext:
        return {.proceed = true, .stopAfterNext = true, .osdText = std::nullopt};
    case SystemFunction::Stop:
        return {.proceed = false, .stopAfterNext = false, .osdText = std::nullopt};
    case SystemFunction::None:
        break;
    }
    return {};
}

} // namespace telvorin
