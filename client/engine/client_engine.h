#pragma once

#include "action_executor.h"
#include "config.h"
#include "event_table.h"
#include "switches.h"

#include <QObject>

namespace telvorin {

class OsdDisplay;

// What the client does with an event: the settings, the event table, the switches and
// the actions they run. The session owns one and hands it every event that is not meant
// for the wizard.
class ClientEngine : public QObject {
    Q_OBJECT
public:
    ClientEngine(InputBackend& input, ActionExecutor::LaunchCall launch,
                 ActionExecutor::SessionCall session, QObject* parent = nullptr);

    TConfig& config() { return m_config; }
    const TConfig& config() const { return m_config; }
    EventTable& table() { return m_table; }
    const EventTable& table() const { return m_table; }
    SwitchState& switches() { return m_switches; }
    ActionExecutor& executor() { return m_executor; }
    void setOsd(OsdDisplay* osd) { m_osd = osd; }
    // Told by the session's focus tracker as the focus moves, never asked for per press.
    void setFocusedApplication(const FocusedApplication& focus) { m_focus = FocusKey(focus); }

    // Runs every fitting row from the top and shows one text at the end.
    void matchEvent(const QString& device, const QString& button, int level,
                    const QString& value5 = {}, const QString& value6 = {});

private:
    TConfig m_config;
    EventTable m_table;
    SwitchState m_switches;
    ActionExecutor m_executor;
    OsdDisplay* m_osd = nullptr;
    FocusKey m_focus;
};

} // namespace telvorin
