#pragma once

#include "action_codec.h"
#include "platform/session_control.h"

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>
#include <optional>

namespace telvorin {

class InputBackend;
class SwitchState;
struct TConfig;

// What one action means for the rest of the walk through the table.
struct ActionOutcome {
    // False only after "Zatrzymanie sprawdzenia zdarzeń": no further row runs.
    bool proceed = true;
    // "Zatrzymanie sprawdzania zdarzeń po następnym zdarzeniu": one more row, then stop.
    bool stopAfterNext = false;
    // Set only by "Pokazanie stanu przełączników": what the OSD shows instead.
    std::optional<QString> osdText;
};

// Runs the action of one table row. Keys and mouse go to the input back end; starting
// programs and ending the session go through the two calls it is given, so that a dry
// run can print them instead.
class ActionExecutor : public QObject {
    Q_OBJECT
public:
    using LaunchCall = std::function<void(const QString& file, const QString& parameters)>;
    using SessionCall = std::function<void(SessionAction action)>;

    static constexpr int kContinuousIntervalMs = 50;

    ActionExecutor(InputBackend& input, TConfig& config, SwitchState& switches, LaunchCall launch,
                   SessionCall session, QObject* parent = nullptr);

    ActionOutcome ExecuteAction(const QString& kind, const QString& parameter);

    // The continuous movement: pointer step per 50 ms tick.
    QPoint ContinuousMove() const { return m_continuousMove; }
    bool movementRunning() const { return m_movementTimer.isActive(); }

signals:
    // "Przełączenie wyświetlania komunikatów (OSD)" flipped the setting.
    void showOsdChanged();

private:
    // Every 50 ms while the pointer moves on by itself.
    void onMovementTick();
    void replayKeys(const std::vector<KeyToken>& tokens);
    void runMouse(const MouseCommand& command);
    ActionOutcome runFunction(SystemFunction function);

    InputBackend& m_input;
    TConfig& m_config;
    SwitchState& m_switches;
    LaunchCall m_launch;
    SessionCall m_session;
    QPoint m_continuousMove;
    QTimer m_movementTimer;
};

} // namespace telvorin
