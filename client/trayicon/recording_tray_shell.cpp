#include "recording_tray_shell.h"

#include <QMenu>

namespace telvorin {

bool RecordingTrayShell::add(const QIcon& icon, const QString& tip) {
    if (!m_available) {
        *m_calls << QStringLiteral("add %1 (refused)").arg(tip);
        return false;
    }
    *m_calls << QStringLiteral("add %1").arg(tip);
    m_shownIcon = icon;
    m_shown = true;
    return true;
}

bool RecordingTrayShell::modify(const QIcon& icon, const QString& tip) {
    *m_calls << QStringLiteral("modify %1").arg(tip);
    m_shownIcon = icon;
    return m_shown;
}

bool RecordingTrayShell::remove() {
    if (m_refuseRemove) {
        *m_calls << QStringLiteral("delete (refused)");
        return false;
    }
    *m_calls << QStringLiteral("delete");
    m_shown = false;
    return true;
}

void RecordingTrayShell::showBalloon(const QString& title, const QString& text, TIconType icon,
                                     unsigned timeoutMs) {
    *m_calls << QStringLiteral("balloon %1 | %2 | %3 | %4")
                    .arg(title, text, iconTypeName(icon))
                    .arg(timeoutMs);
}

void RecordingTrayShell::hideBalloon() {
    *m_calls << QStringLiteral("hide balloon");
}

void RecordingTrayShell::popUpMenu(QMenu& menu) {
    *m_calls << QStringLiteral("menu %1").arg(menu.title());
}

QString iconTypeName(TIconType type) {
    switch (type) {
    case TIconType::itNone:
        return QStringLiteral("itNone");
    case TIconType::itInfo:
        return QStringLiteral("itInfo");
    case TIconType::itWarning:
        return QStringLiteral("itWarning");
    case TIconType::itError:
        return QStringLiteral("itError");
    case TIconType::itUser:
        return QStringLiteral("itUser");
    case TIconType::itNoSound:
        return QStringLiteral("itNoSound");
    }
    return {};
}

} // namespace telvorin
