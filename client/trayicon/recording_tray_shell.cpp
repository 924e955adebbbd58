/*
 * Records each TrayShell call as one line of text in a list held through a shared pointer, so a
 * test can still read the calls after the shell is gone. Only show consults the availability flag;
 * the other calls are always written down. setAvailable plays the desktop's area coming or going
 * and emits the signal a real shell would.
 */
#include "recording_tray_shell.h"

namespace telvorin {
namespace {

// Gives each icon type its enumerator name for the balloon line; a value outside the enumeration
// gives an empty string. For example, showMessage("Hi", "Saved", Info, 5000) writes "balloon Hi |
// Saved | Info | 5000".
QString iconTypeName(TIconType type) {
    switch (type) {
    case TIconType::None:
        return QStringLiteral("None");
    case TIconType::Info:
        return QStringLiteral("Info");
    case TIconType::Warning:
        return QStringLiteral("Warning");
    case TIconType::Error:
        return QStringLiteral("Error");
    case TIconType::User:
        return QStringLiteral("User");
    }
    return {};
}

} // namespace

bool RecordingTrayShell::show(const QIcon& icon, const QString& tip) {
    if (!m_available) {
        *m_calls << QStringLiteral("show %1 (refused)").arg(tip);
        return false;
    }
    *m_calls << QStringLiteral("show %1").arg(tip);
    // Only an accepted show keeps the image, so after a refused show shownIcon still returns the
    // earlier one.
    m_shownIcon = icon;
    return true;
}

void RecordingTrayShell::hide() {
    *m_calls << QStringLiteral("hide");
}

void RecordingTrayShell::showMessage(const QString& title, const QString& text, TIconType icon,
                                     int msecs) {
    *m_calls << QStringLiteral("balloon %1 | %2 | %3 | %4")
                    .arg(title, text, iconTypeName(icon))
                    .arg(msecs);
}

void RecordingTrayShell::hideMessage() {
    *m_calls << QStringLiteral("hide balloon");
}

void RecordingTrayShell::setAvailable(bool available) {
    m_available = available;
    // Emits even when the value has not changed, so a test can replay the same state.
    emit availabilityChanged(available);
}

} // namespace telvorin
