/*
 * Runs the actions of every table row that fits a reported press, through the executor built on
 * the engine's own settings and switches, then shows the last text chosen along the way, once.
 */
#include "client_engine.h"

#include "osd_display.h"

namespace telvorin {

ClientEngine::ClientEngine(InputBackend& input, ActionExecutor::LaunchCall launch,
                           ActionExecutor::SessionCall session, QObject* parent)
    : QObject(parent),
      m_executor(input, m_config, m_switches, std::move(launch), std::move(session)) {}

void ClientEngine::matchEvent(const QString& device, const QString& button, int level,
                              const QString&, const QString&) {
    QString osdText;
    if (m_config.ShowOsd && level >= 0)
        osdText = button;
    bool stopAfterNext = false;
    bool leaveAfterThisRow = false;
    const int count = m_table.size();
    // A negative level runs nothing and shows nothing. After an action asks to stop after the
    // next, at most one more row is examined, whether it fits or not: a stop at row 2 tries row 3
    // and never reaches row 4.
    for (int r = 0; r < count && level >= 0; ++r) {
        if (leaveAfterThisRow)
            break;
        leaveAfterThisRow = stopAfterNext;
        stopAfterNext = false;
        const EventRow& row = m_table.row(r);
        if (row.id() != device || row.button() != button ||
            !conditionHolds(conditionMask(row.switches()), m_switches.word()) ||
            !row.applications.fits(m_focus))
            continue;
        if (!row.name().isEmpty())
            osdText = row.name();
        const ActionOutcome outcome = m_executor.ExecuteAction(row.action(), row.parameter());
        if (outcome.osdText)
            osdText = *outcome.osdText;
        stopAfterNext = outcome.stopAfterNext;
        if (!outcome.proceed)
            break;
    }
    if (!osdText.isEmpty() && m_osd)
        m_osd->ShowText(osdText);
}

} // namespace telvorin
