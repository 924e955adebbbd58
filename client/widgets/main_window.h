#pragma once

#include "client/engine/client_session.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QToolBar;
class QToolButton;
class QTreeView;

namespace telvorin {
class TTrayIcon;
struct InputOutcome;
} // namespace telvorin

namespace telvorin::velmar {

// The tool bar's buttons over the event list, by what they do.
struct EventListTools {
    QToolButton* addEvent = nullptr;    // "ToolButton1"
    QToolButton* deleteEvent = nullptr; // "ToolButton2"
    QToolButton* moveUp = nullptr;      // "ToolButton4"
    QToolButton* moveDown = nullptr;    // "ToolButton5"
    QToolButton* newTable = nullptr;    // "ToolButton9"
    QToolButton* loadSet = nullptr;     // "ToolButton6"
    QToolButton* saveSet = nullptr;     // "ToolButton7"
};

// The tray client's main window: hidden at start, shown and hidden from the tray icon;
// shows the event table, the set list and the state of the session's connection.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // `arguments` is the command line, program first. Starts the session at once.
    TForm1(ClientSession& session, std::unique_ptr<TTrayIcon> trayIcon, QStringList arguments,
           QWidget* parent = nullptr);
    // Stops the session, which saves.
    ~TForm1() override;

    ClientSession& session() { return m_session; }
    TTrayIcon& trayIcon() { return *m_trayIcon; }
    const EventListTools& tools() const { return m_tools; }
    QTreeView* eventList() const { return m_eventList; }

    // Shows a connection state: the on/off button's caption, the icon's tip and text, and
    // a balloon when the state really changes, balloons are on and the run is attended.
    void ShowConnectionState(bool connected);

    // Where the session's programs miss the simulated keys and mouse: says so above the list
    // for as long as the program runs, and once in a balloon, with what to do.
    void ShowInputProblem(const InputOutcome& outcome);
    // The text above the list; empty when input reaches every program.
    QString InputProblem() const;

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

    // Refills the set list and selects the entry for `path`; loads nothing.
    void FillConfigSetList(const QString& path);
    // Loads an event file into the table, replacing or appending its rows. A file that
    // cannot be loaded leaves the table as it was, which a message box tells the user.
    bool LoadEventFile(const QString& path, bool replace);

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
    QToolButton* addTool(int number, const QString& hint, const QIcon& icon, bool enabled);
    // Shows the window, also a minimised one, in front with the focus.
    void bringUp();
    void applyLookAndFeel();
    void showLoadProblem(const QString& path, const EventFileProblem& problem);

    ClientSession& m_session;
    std::unique_ptr<TTrayIcon> m_trayIcon;
    QColor m_panelColour;

    QWidget* m_sidePanel = nullptr;
    QLabel* m_panelPicture = nullptr;
    QLabel* m_inputNotice = nullptr;
    QComboBox* m_setList = nullptr;
    QToolBar* m_toolBar = nullptr;
    EventListTools m_tools;
    QTreeView* m_eventList = nullptr;
    QPushButton* m_hideButton = nullptr;    // "OK"
    QPushButton* m_endButton = nullptr;     // "X"
    QPushButton* m_aboutButton = nullptr;   // "?"
    QPushButton* m_connectButton = nullptr; // "Włącz" / "Wyłącz"
    QPushButton* m_optionsButton = nullptr; // "Opcje"
    bool m_fillingSetList = false;
    bool m_inputBalloon = false; // the balloon up is the input problem's

    int m_shownSet = 0; // the set list's entry whose rows the table holds
};

} // namespace telvorin::velmar
