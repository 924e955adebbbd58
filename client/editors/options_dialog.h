#pragma once

#include "client/core/config.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace telvorin {

class TForm1;

// "Opcje programu": the client's settings and its start at logon, edited in a copy that
// only OK hands back.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* owner);

    // The dialog's fields from the settings and the state of the start at logon.
    void Fill(const TConfig& config, bool autorun);
    // Copies the fields back into the settings.
    void ReadInto(TConfig& config) const;
    // The start-at-logon box.
    bool Autorun() const;

    // The port field's last valid number, which OK applies rather than its text.
    int PortTag() const { return m_portTag; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildGeneralPage();
    QWidget* buildNetworkPage();
    QWidget* buildNamesPage();
    void Edit2Change();
    void Button3Click();

    int m_portTag = 10000;
    QTabWidget* m_pageControl1 = nullptr;
    QCheckBox* m_checkBox1 = nullptr; // start at logon
    QCheckBox* m_checkBox2 = nullptr; // connect at start
    QCheckBox* m_checkBox3 = nullptr; // balloons
    QCheckBox* m_checkBox4 = nullptr; // OSD
    QLineEdit* m_edit1 = nullptr;     // address
    QLineEdit* m_edit2 = nullptr;     // port
    QLineEdit* m_edit3 = nullptr;     // password
    // Set and reset names of switches A to H.
    std::array<QLineEdit*, 8> m_setNames{};
    std::array<QLineEdit*, 8> m_resetNames{};
};

// The "Opcje" button: fills the dialog from the window's settings, shows it, and on OK
// applies it: balloons, start at logon, the settings, and a new connection when the
// server's address, port or password changed while one exists.
void ShowOptionsDialog(TForm1& form);

// The applying half of the above, for a dialog closed with OK.
void ApplyOptions(const TForm3& dialog, TForm1& form);

} // namespace telvorin
