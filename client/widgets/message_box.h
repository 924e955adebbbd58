#pragma once

#include <QMessageBox>
#include <QString>

#include <deque>
#include <initializer_list>

class QWidget;

namespace telvorin {

// The client's message boxes, all captioned "Telvorin". Tests answer them in advance
// with setNextAnswer() or, for several boxes in a row, setNextAnswers(), so that nothing
// waits for a click; the text asked is kept.
class MessageBox {
public:
    static QMessageBox::StandardButton ask(QWidget* owner, QMessageBox::Icon icon,
                                           const QString& text,
                                           QMessageBox::StandardButtons buttons);

    static void setNextAnswer(QMessageBox::StandardButton answer) { s_nextAnswers = {answer}; }
    static void setNextAnswers(std::initializer_list<QMessageBox::StandardButton> answers) {
        s_nextAnswers = answers;
    }
    static const QString& lastText() { return s_lastText; }
    static int shown() { return s_shown; }

private:
    static inline std::deque<QMessageBox::StandardButton> s_nextAnswers;
    static inline QString s_lastText;
    static inline int s_shown = 0;
};

} // namespace telvorin
