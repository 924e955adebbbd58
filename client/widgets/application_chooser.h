#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace telvorin {
class FocusTracker;
}

namespace telvorin::velmar {

// "Tylko w aplikacjach:": the applications a new row is limited to, typed, or picked from
// the applications whose windows are open now; where the desktop does not say which
// application has the focus, a note says so instead of the list.
class ApplicationChooser : public QWidget {
    Q_OBJECT
public:
    // `tracker` may be null: nothing tells the focus.
    ApplicationChooser(FocusTracker* tracker, QWidget* parent);

    // As the user wrote it.
    QString text() const;

private:
    void pick(int index);

    QLineEdit* m_field = nullptr;
    QComboBox* m_openList = nullptr;
    QLabel* m_note = nullptr;
};

} // namespace telvorin::velmar
