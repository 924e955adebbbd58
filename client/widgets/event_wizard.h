#pragma once

#include "client/engine/action_codec.h"
#include "client/engine/client_session.h"
#include "client/engine/event_table.h"
#include "client/engine/wizard_row.h"
#include "file_dialog.h"
#include "platform/virtual_key_codes.h"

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

namespace telvorin::velmar {

class ApplicationChooser;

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

    // What the user chose, read off the controls: the stored texts, whatever language the
    // lists show. The row is made from it (wizard_row.h).
    WizardChoices choices() const;
    // The chosen kind's parameter, the switch condition ("AbE") and the row they make.
    QString BuildParameter() const;
    QString SwitchCondition() const;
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

    // A switch's two boxes: the row waits for it set, or for it reset.
    struct SwitchBoxes {
        QCheckBox* set = nullptr;
        QCheckBox* reset = nullptr;
    };

    int m_lastSpecialKey = kVkReturn;
    QSet<std::uint8_t> m_heldKeys; // pressed in the key field and not yet released
    TFileDialog m_programDialog;

    QStackedWidget* m_steps = nullptr;
    QWidget* m_buttonStep = nullptr;
    QWidget* m_actionStep = nullptr;
    QWidget* m_nameStep = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_backButton = nullptr;
    QLineEdit* m_deviceField = nullptr;
    QLineEdit* m_buttonField = nullptr;
    std::array<SwitchBoxes, 8> m_conditionBoxes{};
    ApplicationChooser* m_applications = nullptr;
    QComboBox* m_actionKindList = nullptr;
    QStackedWidget* m_actionPages = nullptr;
    KeyCaptureEdit* m_keySequenceField = nullptr;
    QToolButton* m_clearSequenceButton = nullptr;
    QToolButton* m_specialKeyButton = nullptr;
    QMenu* m_specialKeyMenu = nullptr;
    QComboBox* m_mouseCommandList = nullptr;
    QCheckBox* m_twiceBox = nullptr;
    QLineEdit* m_launchFileField = nullptr;
    QLineEdit* m_launchParametersField = nullptr;
    QComboBox* m_switchTargetList = nullptr;
    QRadioButton* m_setRadio = nullptr;
    QRadioButton* m_resetRadio = nullptr;
    QRadioButton* m_toggleRadio = nullptr;
    QComboBox* m_systemFunctions = nullptr;
    QCheckBox* m_nameBox = nullptr;
    QLineEdit* m_nameField = nullptr;
};

} // namespace telvorin::velmar
