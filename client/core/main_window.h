#pragma once

#include "client_engine.h"
#include "connection_thread.h"

#include <QWidget>

#include <atomic>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QToolBar;
class QToolButton;
class QTreeView;

namespace telvorin {

class TTrayIcon;

// Whatever takes device and button from the server while a new event is being defined.
class EventCapture {
public:
    virtual ~EventCapture() = default;
    virtual void CaptureEvent(const QString& device, const QString& button) = 0;
};

// The tray client's main window: hidden at start, shown and hidden from the tray icon;
// shows the event table and the set list and holds the connection.
class TForm1 : public QWidget, public ConnectionHost {
    Q_OBJECT
public:
    // `arguments` is the command line, program first. Runs the start-up at once.
    TForm1(ClientEngine& engine, std::unique_ptr<TTrayIcon> trayIcon, QStringList arguments,
           QWidget* parent = nullptr);
    ~TForm1() override;

    ClientEngine& engine() { return m_engine; }
    TTrayIcon& TrayIcon1() { return *m_trayIcon; }
    TCPThread* ConnectionThread() const { return m_connectionThread.get(); }
    bool SkipNextTrayClick() const { return m_skipNextTrayClick; }

    // The connection as the window shows it.
    void ShowConnectionState(bool connected) override;
    // Replaces the connection thread; without `force` only when connected now.
    void Connect(bool force);
    // Ends the connection thread, if any, waiting for it.
    void StopConnection();

    // ConnectionHost
    void EnableOnOffButton() override;
    bool Unattended() const override { return m_unattended.load(); }
    void ClearUnattended() override { m_unattended.store(false); }
    void SetUnattended(bool value) { m_unattended.store(value); }
    bool WizardOpen() const override { return m_capture != nullptr; }
    void FillWizard(const QString& device, const QString& button) override;
    void MatchEvent(const QString& device, const QString& button, int level, const QString& value5,
                    const QString& value6) override;

    // While a new event is being defined, events go to it instead of the table.
    void SetEventCapture(EventCapture* capture) { m_capture = capture; }

    // The texts of the about box ("?").
    QString AboutText() const;
    // The side panel's colour (from "Dane.1", else the built-in one).
    QColor PanelColour() const;

    void Button1Click(); // "OK"
    void Button2Click(); // "X"
    void Button3Click(); // "?"
    void Button4Click(); // "Włącz" / "Wyłącz"
    void Button5Click(); // "Opcje"
    void TrayIcon1ButtonUp(Qt::MouseButton button);
    void TrayIcon1ButtonDown(Qt::MouseButton button);
    void TrayIcon1BalloonUserClick();
    // The notification area came or went.
    void TrayIcon1AreaChange();
    void ComboBox1Change();
    // Enables the tool bar's buttons for the selection.
    void ListView1Change();

    // Called to open the options dialog; set by the editors.
    std::function<void(TForm1&)> OnOptions;

signals:
    // The program is to end.
    void terminateRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate(const QStringList& arguments);
    void FormDestroy();
    void buildControls();
    // Shows the window, also a minimised one, in front with the focus.
    void bringUp();
    void applyLookAndFeel();
    QString defaultEventFile() const;

    ClientEngine& m_engine;
    std::unique_ptr<TTrayIcon> m_trayIcon;
    std::unique_ptr<TCPThread> m_connectionThread;
    std::atomic<bool> m_unattended{false};
    bool m_skipNextTrayClick = false;
    bool m_destroyed = false;
    EventCapture* m_capture = nullptr;
    QColor m_panelColour;

    QWidget* m_panel1 = nullptr;
    QLabel* m_image1 = nullptr;
    QComboBox* m_comboBox1 = nullptr;
    QToolBar* m_toolBar1 = nullptr;
    QTreeView* m_listView1 = nullptr;
    QPushButton* m_button1 = nullptr;
    QPushButton* m_button2 = nullptr;
    QPushButton* m_button3 = nullptr;
    QPushButton* m_button4 = nullptr;
    QPushButton* m_button5 = nullptr;
    bool m_fillingSetList = false;
    int m_shownSet = 0; // the set list's entry whose rows the table holds
    // The default event file could not be loaded at start: it stays for the user to mend
    // unless the table gets rows to replace it.
    bool m_defaultFileUnloaded = false;

public:
    QToolButton* ToolButton(int number) const;
    QTreeView* ListView1() const { return m_listView1; }
    QComboBox* ComboBox1() const { return m_comboBox1; }
    QPushButton* Button4() const { return m_button4; }

    // Refills the set list and selects the entry for `path`; loads nothing.
    void FillConfigSetList(const QString& path);
    // Loads an event file into the table, replacing or appending its rows. A file that
    // cannot be loaded leaves the table as it was, which a message box tells the user.
    bool LoadEventFile(const QString& path, bool replace);
};

} // namespace telvorin
