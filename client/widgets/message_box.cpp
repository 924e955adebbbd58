/*
 * Shows a message box captioned "Telvorin", unless a test has queued answers, in which case the
 * front answer is returned without a box. Either way the text is kept and the count of boxes asked
 * rises.
 */
#include "message_box.h"

namespace telvorin {

QMessageBox::StandardButton MessageBox::ask(QWidget* owner, QMessageBox::Icon icon,
                                            const QString& text,
                                            QMessageBox::StandardButtons buttons) {
    s_lastText = text;
    ++s_shown;
    if (!s_nextAnswers.empty()) {
        const auto answer = s_nextAnswers.front();
        s_nextAnswers.pop_front();
        return answer;
    }
    QMessageBox box(icon, QStringLiteral("Telvorin"), text, buttons, owner);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace telvorin
