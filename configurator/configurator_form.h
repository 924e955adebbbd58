#pragma once

#include "configurator/server_autostart.h"
#include "platform/port_field.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace telvorin::dastrel {

// The configurator's one dialog: whether the server starts at logon, and with which port
// and password. "OK" writes or removes the entry and closes; "Anuluj" and closing the
// window leave it as it was.
class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(ServerAutostart autostart, QWidget* parent = nullptr);

private:
    void FormCreate();
    void CheckBox1Click();
    void Edit1Change();
    void Button1Click();
    void Button2Click();

    // Puts `text` through the port field's rules and shows the result.
    void showPort(const QString& text);

    ServerAutostart m_autostart;
    int m_portTag = kOfferedPort; // the last valid port
    QWidget* m_band = nullptr;
    QCheckBox* m_autostartBox = nullptr;
    QLabel* m_portLabel = nullptr;
    QLineEdit* m_portField = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_passwordField = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_okButton = nullptr;
};

} // namespace telvorin::dastrel
