#pragma once

#include "client/core/event_table.h"
#include "client/core/main_window.h"
#include "file_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QSet>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

namespace telvorin {

// The key-sequence field: every key pressed in it is recorded rather than typed.
class KeyCaptureEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void(const QKeyEvent&)> OnKeyDown;
    std::function<void(const QKeyEvent&)> OnKeyUp;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

// The event definition wizard: learns a remote button by its press, then asks for the
// switch condition, the action and a name. Shown modally; while it is open the main
// window hands it every event's device and button instead of running the table.
class TForm2 : public QDialog, public EventCapture {
    Q_OBJECT
public:
    explicit TForm2(QWidget* owner);

    // EventCapture: device and button of every event that arrives while it is open.
    void CaptureEvent(const QString& device, const QString& button) override;

    // The action parameter, from the page of the chosen action kind.
    QString BuildParameter() const;
    // The switch condition of the sixteen boxes: "AbE" and the like.
    QString SwitchCondition() const;
    // The row the wizard defines.
    EventRow Row() const;

    int LastSpecialKey() const { return m_lastSpecialKey; }

private:
    void FormCreate();
    QWidget* buildPage1();
    QWidget* buildPage2();
    QWidget* buildPage3();
    QWidget* buildKeyboardPage();
    QWidget* buildMousePage();
    QWidget* buildLaunchPage();
    QWidget* buildSwitchPage();
    QWidget* buildFunctionPage();

    void Button1Click();
    void Button3Click();
    void Edit2Change();
    void Edit1Enter();
    void CheckBox1Click(QCheckBox* box);
    void ComboBox1Change();
    void Edit3KeyDown(const QKeyEvent& event);
    void Edit3KeyUp(const QKeyEvent& event);
    void ToolButton1Click();
    void PopupMenu1Popup();
    // From a menu item with its value, or from the button itself without one.
    void ToolButton2Click(std::optional<int> value);
    void SpeedButton1Click();
    void CheckBox18Click();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void appendToSequence(const QString& token);
    void showPage(QWidget* page);

    struct SwitchBoxes {
        QCheckBox* aktywny = nullptr;
        QCheckBox* nieaktywny = nullptr;
    };

    int m_lastSpecialKey = 13;
    QSet<std::uint8_t> m_heldKeys; // pressed in the key field and not yet released
    TFileDialog m_openDialog1;

    QStackedWidget* m_pageControl1 = nullptr;
    QWidget* m_tabSheet1 = nullptr;
    QWidget* m_tabSheet2 = nullptr;
    QWidget* m_tabSheet8 = nullptr;
    QPushButton* m_button1 = nullptr;
    QPushButton* m_button2 = nullptr;
    QPushButton* m_button3 = nullptr;
    QLineEdit* m_edit1 = nullptr;
    QLineEdit* m_edit2 = nullptr;
    std::array<SwitchBoxes, 8> m_switches{};
    QComboBox* m_comboBox1 = nullptr;
    QStackedWidget* m_pageControl2 = nullptr;
    KeyCaptureEdit* m_edit3 = nullptr;
    QToolButton* m_toolButton1 = nullptr;
    QToolButton* m_toolButton2 = nullptr;
    QMenu* m_popupMenu1 = nullptr;
    QComboBox* m_comboBox4 = nullptr;
    QCheckBox* m_checkBox9 = nullptr;
    QLineEdit* m_edit4 = nullptr;
    QLineEdit* m_edit5 = nullptr;
    QComboBox* m_comboBox2 = nullptr;
    QRadioButton* m_radioButton1 = nullptr;
    QRadioButton* m_radioButton2 = nullptr;
    QRadioButton* m_radioButton3 = nullptr;
    QComboBox* m_comboBox3 = nullptr;
    QCheckBox* m_checkBox18 = nullptr;
    QLineEdit* m_edit6 = nullptr;
};

} // namespace telvorin
