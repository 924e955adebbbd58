#pragma once

#include "client/engine/config.h"
#include "platform/port_field.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace telvorin {
class ClientSession;
class TTrayIcon;
} // namespace telvorin

namespace telvorin::velmar {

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

    int m_portTag = kOfferedPort;
    QTabWidget* m_pages = nullptr;
    QCheckBox* m_autorunBox = nullptr;
    QCheckBox* m_autoConnectBox = nullptr;
    QCheckBox* m_balloonBox = nullptr;
    QCheckBox* m_osdBox = nullptr;
    QLineEdit* m_addressField = nullptr;
    QLineEdit* m_portField = nullptr;
    QLineEdit* m_passwordField = nullptr;
    // Set and reset names of switches A to H.
    std::array<QLineEdit*, 8> m_setNames{};
    std::array<QLineEdit*, 8> m_resetNames{};
};

// The "Opcje" button: fills the dialog from the session's settings, shows it, and on OK
// applies it.
void ShowOptionsDialog(TForm1& form);

// The applying half of the above, for a dialog closed with OK: the icon's balloons, the
// start at logon, and the settings, which the session takes.
void ApplyOptions(const TForm3& dialog, ClientSession& session, TTrayIcon& trayIcon);

} // namespace telvorin::velmar
