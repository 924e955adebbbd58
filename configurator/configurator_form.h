#pragma once

#include "configurator/server_autostart.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace telvorin {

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
    int m_portTag = 10000; // the last valid port
    QWidget* m_Shape1 = nullptr;
    QCheckBox* m_CheckBox1 = nullptr;
    QLabel* m_Label1 = nullptr;
    QLineEdit* m_Edit1 = nullptr;
    QLabel* m_Label2 = nullptr;
    QLineEdit* m_Edit2 = nullptr;
    QPushButton* m_Button2 = nullptr;
    QPushButton* m_Button1 = nullptr;
};

} // namespace telvorin
