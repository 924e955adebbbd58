/*
 * Builds and runs the tray client's main window: a side panel with a picture, the set list, a tool
 * bar over the event list, and a row of push buttons, all made in buildControls before FormCreate
 * starts the session. The session drives the window through its connectionChanged and
 * connectingChanged signals. The event table is the list's model, and its resets, inserts, removes
 * and moves rerun ListView1Change to re-enable the tool buttons. ShowConnectionState and
 * ShowInputProblem take turns on the tray icon's tip, text and balloon, and m_inputBalloon keeps
 * the input problem's balloon from being replaced. Ending, by "X" or by the title bar, goes out as
 * terminateRequested.
 */
#include "main_window.h"

#include "client/engine/branding.h"
#include "client/trayicon/tray_icon.h"
#include "desktop/app_icon.h"
#include "message_box.h"
#include "platform/data_folder.h"
#include "platform/input_factory.h"
#include "tool_icons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace telvorin::velmar {
namespace {

// Three texts for each connection state: the on/off button's caption, the tray icon's tip and its
// balloon text. They are held untranslated and passed through tr() when shown, so
// QT_TRANSLATE_NOOP only marks them under the TForm1 context.
struct StateTexts {
    const char* caption;
    const char* tip;
    const char* text;
};
// The texts while no connection is up, which FormCreate also shows at start-up.
const StateTexts kDisconnected = {
    QT_TRANSLATE_NOOP("telvorin::velmar::TForm1", "Włącz"),
    QT_TRANSLATE_NOOP("telvorin::velmar::TForm1", "Telvorin (wyłączone)"),
    QT_TRANSLATE_NOOP("telvorin::velmar::TForm1", "Kliknij, aby dostosować ustawienia.."),
};
const StateTexts kConnected = {
    QT_TRANSLATE_NOOP("telvorin::velmar::TForm1", "Wyłącz"),
    QT_TRANSLATE_NOOP("telvorin::velmar::TForm1", "Telvorin (włączone)"),
    QT_TRANSLATE_NOOP("telvorin::velmar::TForm1", "Kliknij, aby skonfigurować zdarzenia.."),
};

// The panel's colour when "Dane.1" does not say otherwise (red F3, green C5, blue 6D).
constexpr int kPanelColour = 7194099;
// The side panel's fixed size; the picture label sits inside it with a one-pixel border, hence the
// sizes minus 2 used for it.
constexpr int kPanelWidth = 141;
constexpr int kPanelHeight = 290;

// Unpacks a colour with red in the lowest byte, green in the next and blue in the third, ignoring
// the top byte; e.g. 0x0000FF gives red 255, green 0, blue 0.
QColor fromWindowsColour(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The side panel's own picture: a remote control in the panel's colours.
QPixmap defaultPicture(const QColor& panel) {
    // Same size as the picture label, 139 by 288, so it fills the label without scaling.
    QPixmap picture(kPanelWidth - 2, kPanelHeight - 2);
    picture.fill(panel);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The remote's body spans x 34 to 104, centred on x 34 + 70/2 = 69, which is also the x of the
    // red button and of the round pad below.
    const QRectF body(34, 24, 70, 240);
    p.setPen(QPen(panel.darker(220), 2));
    p.setBrush(panel.darker(160));
    p.drawRoundedRect(body, 22, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0x40, 0x30));
    p.drawEllipse(QPointF(69, 50), 9, 9);
    p.setBrush(panel.lighter(130));
    // A 5 by 3 grid of 12-pixel keys, 17 apart across and 22 apart down, so the keys run from x 46
    // to 46 + 2*17 + 12 = 92 and from y 78 to 78 + 4*22 + 12 = 178, above the pad at y 195 to 235.
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 3; ++column)
            p.drawRoundedRect(QRectF(46 + column * 17, 78 + row * 22, 12, 12), 3, 3);
    }
    p.setBrush(panel.lighter(150));
    p.drawEllipse(QPointF(69, 215), 20, 20);
    return picture;
}

} // namespace

// The window owns the tray icon from here on. The controls must exist before the signals that
// touch m_connectButton are connected, and FormCreate runs last because it starts the session,
// whose state changes then reach ShowConnectionState.
TForm1::TForm1(ClientSession& session, std::unique_ptr<TTrayIcon> trayIcon, QStringList arguments,
               QWidget* parent)
    : QWidget(parent), m_session(session), m_trayIcon(std::move(trayIcon)) {
    setObjectName(QStringLiteral("Form1"));
    buildControls();
    connect(&m_session, &ClientSession::connectionChanged, this, &TForm1::ShowConnectionState);
    // While an attempt to connect runs, the on/off button is disabled so it cannot be toggled
    // again mid-attempt.
    connect(&m_session, &ClientSession::connectingChanged, this,
            [this](bool connecting) { m_connectButton->setEnabled(!connecting); });
    FormCreate(arguments);
}

// Stops the session while the window's widgets still exist.
TForm1::~TForm1() {
    FormDestroy();
}

// The number only names the button "ToolButtonN"; the order of the addTool calls sets its place on
// the bar, so 9 comes before 6 and 7. The tool bar owns the button.
QToolButton* TForm1::addTool(int number, const QString& hint, const QIcon& icon, bool enabled) {
    auto* button = new QToolButton(m_toolBar);
    button->setObjectName(QStringLiteral("ToolButton%1").arg(number));
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setEnabled(enabled);
    m_toolBar->addWidget(button);
    return button;
}

void TForm1::buildControls() {
    setWindowTitle(QStringLiteral(" Telvorin"));
    setWindowIcon(telvorinIcon());
    // The minimum equals the starting size, so the window can grow but never shrink below 512 by
    // 384.
    resize(512, 384);
    setMinimumSize(512, 384);
    // Centred on the primary screen's free area; with no screen, placement is left to the window
    // system.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_sidePanel = new QWidget(this);
    m_sidePanel->setObjectName(QStringLiteral("Panel1"));
    m_sidePanel->setFixedSize(kPanelWidth, kPanelHeight);
    m_sidePanel->setAutoFillBackground(true);
    m_panelPicture = new QLabel(m_sidePanel);
    m_panelPicture->setObjectName(QStringLiteral("Image1"));
    m_panelPicture->setGeometry(1, 1, kPanelWidth - 2, kPanelHeight - 2);

    m_setList = new QComboBox(this);
    m_setList->setObjectName(QStringLiteral("ComboBox1"));
    // Every index change, including those made by clear(), addItems() and setCurrentIndex() while
    // refilling, reaches ComboBox1Change, which m_fillingSetList silences.
    connect(m_setList, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setIconSize(QSize(16, 16));
    const auto standard = [this](QStyle::StandardPixmap icon) {
        return style()->standardIcon(icon);
    };
    m_tools.addEvent =
        addTool(1, tr("Dodaj zdarzenie"), standard(QStyle::SP_FileDialogNewFolder), true);
    // Delete and the two moves start disabled; ListView1Change enables them once a row is
    // selected.
    m_tools.deleteEvent = addTool(2, tr("Usuń zdarzenie"), deleteEventIcon(), false);
    m_toolBar->addSeparator();
    m_tools.moveUp = addTool(4, tr("Przesuń w górę"), standard(QStyle::SP_ArrowUp), false);
    m_tools.moveDown = addTool(5, tr("Przesuń w dół"), standard(QStyle::SP_ArrowDown), false);
    m_toolBar->addSeparator();
    m_tools.newTable = addTool(9, tr("Nowa konfiguracja"), newTableIcon(), true);
    m_toolBar->addSeparator();
    m_tools.loadSet =
        addTool(6, tr("Wczytaj konfigurację"), standard(QStyle::SP_DialogOpenButton), true);
    m_tools.saveSet =
        addTool(7, tr("Zapisz konfigurację"), standard(QStyle::SP_DialogSaveButton), true);

    EventTable& table = m_session.table();
    m_eventList = new QTreeView(this);
    m_eventList->setObjectName(QStringLiteral("ListView1"));
    // The session's table is the model, so the list shows its rows directly and follows its model
    // signals.
    m_eventList->setModel(&table);
    m_eventList->setRootIsDecorated(false);
    m_eventList->setUniformRowHeights(true);
    m_eventList->setItemsExpandable(false);
    m_eventList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_eventList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are not edited in the view; changes go through the tool bar's commands.
    m_eventList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_eventList->setAllColumnsShowFocus(true);
    m_eventList->header()->setStretchLastSection(false);
    // Wide enough for the header, whatever its language.
    const int widths[] = {35, 80, 150, 200, 175, 200};
    // Each column gets the larger of its preset width and the header's own hint; e.g. a header
    // needing 60 pixels widens column 0 from 35 to 60. The array is read by column number, so it
    // must hold at least EventRow::ColumnCount entries.
    for (int column = 0; column < EventRow::ColumnCount; ++column)
        m_eventList->setColumnWidth(
            column, std::max(widths[column], m_eventList->header()->sectionSizeHint(column)));
    // The tool buttons depend on both the selection and the row count, so any change to either,
    // from the user or from the table, recomputes them.
    const auto listChanged = [this] { ListView1Change(); };
    connect(m_eventList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            listChanged);
    connect(m_eventList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            listChanged);
    connect(&table, &QAbstractItemModel::modelReset, this, listChanged);
    connect(&table, &QAbstractItemModel::rowsRemoved, this, listChanged);
    connect(&table, &QAbstractItemModel::rowsInserted, this, listChanged);
    connect(&table, &QAbstractItemModel::rowsMoved, this, listChanged);

    // Makes a push button named "ButtonN" after its number and wires its click to a TForm1 member
    // taking no arguments.
    const auto makeButton = [this](int number, const QString& caption, void (TForm1::*click)()) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QStringLiteral("Button%1").arg(number));
        // As in a dialog: Enter presses the focused button, else the default "OK".
        button->setAutoDefault(true);
        connect(button, &QPushButton::clicked, this, click);
        return button;
    };
    m_hideButton = makeButton(1, tr("OK"), &TForm1::Button1Click);
    m_endButton = makeButton(2, QStringLiteral("X"), &TForm1::Button2Click);
    m_aboutButton = makeButton(3, QStringLiteral("?"), &TForm1::Button3Click);
    m_connectButton = makeButton(4, tr(kDisconnected.caption), &TForm1::Button4Click);
    m_optionsButton = makeButton(5, tr("Opcje"), &TForm1::Button5Click);
    // "X" and "?" are narrow, fixed at 28 pixels.
    for (QPushButton* small : {m_endButton, m_aboutButton})
        small->setFixedWidth(28);
    // OK is the default button, which keyPressEvent also presses on Enter.
    m_hideButton->setDefault(true);

    // Right column: the set list, the tool bar, then the list taking the spare height. Left
    // column: the fixed panel, pushed up by a stretch.
    auto* right = new QVBoxLayout;
    right->addWidget(m_setList);
    right->addWidget(m_toolBar);
    right->addWidget(m_eventList, 1);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(m_sidePanel);
    left->addStretch(1);
    top->addLayout(left);
    top->addLayout(right, 1);
    // Bottom row: X, ?, on/off and options at the left, with OK pushed to the right by the
    // stretch.
    auto* bottom = new QHBoxLayout;
    for (QPushButton* button : {m_endButton, m_aboutButton, m_connectButton, m_optionsButton})
        bottom->addWidget(button);
    bottom->addStretch(1);
    bottom->addWidget(m_hideButton);
    // Hidden until ShowInputProblem has something to say; the text is selectable so the rule
    // file's name can be copied.
    m_inputNotice = new QLabel(this);
    m_inputNotice->setObjectName(QStringLiteral("InputNotice"));
    m_inputNotice->setWordWrap(true);
    m_inputNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_inputNotice->setFrameShape(QFrame::StyledPanel);
    m_inputNotice->setMargin(4);
    m_inputNotice->hide();
    // The notice sits above everything else in the window.
    auto* whole = new QVBoxLayout(this);
    whole->addWidget(m_inputNotice);
    whole->addLayout(top, 1);
    whole->addLayout(bottom);

    m_trayIcon->setObjectName(QStringLiteral("TrayIcon1"));
    m_trayIcon->SetIcon(telvorinIcon());
    m_trayIcon->SetIconType(TIconType::User);
    // The hover tip; the connection state's texts change only the balloons' texts.
    m_trayIcon->SetTip(QStringLiteral("Telvorin"));
    m_trayIcon->SetText(tr("Kliknij, by włączyć konfigurację zdalnego sterowania"));
    connect(m_trayIcon.get(), &TTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                switch (reason) {
                // Qt tells of whole clicks; the second click of a double click is one too.
                case QSystemTrayIcon::Trigger:
                case QSystemTrayIcon::DoubleClick:
                    TrayIcon1ButtonUp(Qt::LeftButton);
                    break;
                // A middle click shows the balloon again with the icon's current texts.
                case QSystemTrayIcon::MiddleClick:
                    TrayIcon1ButtonDown(Qt::MiddleButton);
                    break;
                // Context and unknown activations do nothing here.
                case QSystemTrayIcon::Context:
                case QSystemTrayIcon::Unknown:
                    break;
                }
            });
    // A click on a balloon brings the window up.
    connect(m_trayIcon.get(), &TTrayIcon::messageClicked, this, &TForm1::TrayIcon1BalloonUserClick);
    // Changes in the notification area let TrayIcon1AreaChange keep a way back to the window.
    connect(m_trayIcon.get(), &TTrayIcon::availabilityChanged, this, &TForm1::TrayIcon1AreaChange);
    // The icon is complete before the start-up runs, which then only changes its texts.
    m_trayIcon->SetVisible(true);
}

// Reads the branding from the data folder: a panel colour, falling back to kPanelColour, and a
// picture path. A picture that cannot be read as an image gives the drawn remote in the panel's
// colour instead.
void TForm1::applyLookAndFeel() {
    const Branding branding = readBranding(dataFolder());
    // Stored for PanelColour() as well as for the palette.
    m_panelColour = fromWindowsColour(branding.panelColour.value_or(kPanelColour));
    QPalette palette = m_sidePanel->palette();
    palette.setColor(QPalette::Window, m_panelColour);
    // The panel paints its background from the palette's Window role, since autoFillBackground is
    // on.
    m_sidePanel->setPalette(palette);

    QImage picture(branding.picturePath);
    m_panelPicture->setPixmap(picture.isNull() ? defaultPicture(m_panelColour)
                                               : QPixmap::fromImage(picture));
}

QColor TForm1::PanelColour() const {
    return m_panelColour;
}

void TForm1::FormCreate(const QStringList& arguments) {
    applyLookAndFeel();
    // The state not connected, shown without a balloon.
    m_session.setUnattended(true);
    ShowConnectionState(false);
    // Unattended only when "-autorun" appears among the arguments after the program's own name,
    // which mid(1) skips.
    m_session.setUnattended(arguments.mid(1).contains(QStringLiteral("-autorun")));

    // A default event file that fails to load is reported, but the start-up goes on.
    if (const auto problem = m_session.start())
        showLoadProblem(m_session.defaultEventFile(), *problem);
    // The balloon setting comes from the config the session loaded, so it has to follow start().
    m_trayIcon->SetAutoBalloon(m_session.config().BalloonHints);
    // FillConfigSetList loads nothing, so the table keeps what start() loaded.
    FillConfigSetList(QString::fromUtf8(kDefaultSetEntry));
    // Without the icon there would be no way to reach the program.
    if (!m_trayIcon->Visible())
        show();
}

void TForm1::FormDestroy() {
    m_session.stop();
}

// The button's caption always follows the state. The rest runs only when the tray text would
// change, so a repeated state neither resets nor reshows a balloon.
void TForm1::ShowConnectionState(bool connected) {
    const StateTexts& state = connected ? kConnected : kDisconnected;
    m_connectButton->setText(tr(state.caption));
    const QString text = tr(state.text);
    if (m_trayIcon->Text() == text)
        return;
    // The input problem is told once; the state stays in the tip and on the button.
    if (m_inputBalloon && m_trayIcon->BalloonVisible()) {
        m_trayIcon->SetTip(tr(state.tip));
        m_trayIcon->SetText(text);
        return;
    }
    // Otherwise any balloon up is closed before the texts change, then reopened with the new texts
    // only when balloons are on and the run is attended.
    m_inputBalloon = false;
    m_trayIcon->SetBalloonVisible(false);
    m_trayIcon->SetTip(tr(state.tip));
    m_trayIcon->SetText(text);
    m_trayIcon->SetBalloonVisible(m_session.config().BalloonHints && !m_session.unattended());
}

void TForm1::Button1Click() {
    // Hidden without the icon, the window could not be brought back.
    if (m_trayIcon->Visible())
        hide();
    else
        showMinimized();
}

// showNormal restores a minimised window; raise and activateWindow then put it in front with the
// focus.
void TForm1::bringUp() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TForm1::Button2Click() {
    // Marked unattended first, so the state changes that stopping causes raise no balloon.
    m_session.setUnattended(true);
    // An attempt still retrying, or one that has ended, goes without a question.
    if (!m_session.connected())
        m_session.stopConnection();
    // A live connection asks first; any answer but Yes keeps the program running.
    if (m_session.connected() &&
        MessageBox::ask(this, QMessageBox::Question, tr("Czy przerwać zdalne sterowanie?"),
                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // The window does not end the program itself; whatever listens to terminateRequested does.
    emit terminateRequested();
}

QString TForm1::AboutText() const {
    // The fixed lines, then, after one blank line, the branding's extra lines if there are any,
    // all joined with newlines.
    QStringList lines = {
        tr("Telvorin: zdalne sterowanie komputerem pilotem X10"),
        tr("Velmar, wersja %1").arg(QStringLiteral(TELVORIN_VERSION)),
        tr("Autorzy: zespół Telvorin (Vorsk)"),
        tr("Kontakt: przez stronę projektu Telvorin"),
    };
    const QStringList extra = readBranding(dataFolder()).aboutLines;
    if (!extra.isEmpty())
        lines << QString() << extra;
    return lines.join(u'\n');
}

void TForm1::Button3Click() {
    MessageBox::ask(this, QMessageBox::Information, AboutText(), QMessageBox::Ok);
}

// The session decides whether this connects or disconnects; the caption follows through
// connectionChanged and ShowConnectionState.
void TForm1::Button4Click() {
    m_session.toggleConnection();
}

void TForm1::Button5Click() {
    // Does nothing until the editors set OnOptions.
    if (OnOptions)
        OnOptions(*this);
}

// Only the left button acts, and not while the session is capturing. A shown, unminimised window
// is hidden, and any other is brought up, so clicks toggle it.
void TForm1::TrayIcon1ButtonUp(Qt::MouseButton button) {
    if (button != Qt::LeftButton)
        return;
    if (m_session.capturing())
        return;
    if (isVisible() && !isMinimized()) {
        hide();
        return;
    }
    bringUp();
}

void TForm1::TrayIcon1ButtonDown(Qt::MouseButton button) {
    // A middle press reopens the balloon with the icon's current tip and text.
    if (button == Qt::MiddleButton)
        m_trayIcon->SetBalloonVisible(true);
}

void TForm1::ShowInputProblem(const InputOutcome& outcome) {
    QString problem;
    // reachesNothing wins over missesWaylandPrograms; with neither set, nothing is shown or
    // changed.
    if (outcome.reachesNothing)
        problem = tr("Klawisze i mysz nie docierają do żadnego programu.");
    else if (outcome.missesWaylandPrograms)
        problem = tr("Klawisze i mysz docierają tylko do programów X11, nie do programów "
                     "Wayland tej sesji.");
    if (problem.isEmpty())
        return;
    // Appends what the user can do, naming the rule file, which is converted from
    // kUinputRuleFile's data and size.
    problem += QLatin1Char(' ') +
               tr("Aby docierały do wszystkich, pozwól na zapis do /dev/uinput: skopiuj %1 do "
                  "/etc/udev/rules.d/ i zaloguj się ponownie.")
                   .arg(QString::fromUtf8(kUinputRuleFile.data(),
                                          static_cast<qsizetype>(kUinputRuleFile.size())));
    m_inputNotice->setText(problem);
    m_inputNotice->show();
    // Without balloon hints, the notice above the list is the only report.
    if (!m_session.config().BalloonHints)
        return;
    // A balloon of its own; the connection's texts stay for its next one.
    const QString tip = m_trayIcon->Tip();
    const QString text = m_trayIcon->Text();
    const TIconType type = m_trayIcon->IconType();
    // Closing first lets the following SetBalloonVisible(true) show the problem's text under the
    // warning icon.
    m_trayIcon->SetBalloonVisible(false);
    m_trayIcon->SetTip(QStringLiteral("Telvorin"));
    m_trayIcon->SetText(problem);
    m_trayIcon->SetIconType(TIconType::Warning);
    m_trayIcon->SetBalloonVisible(true);
    // Records whether the balloon actually appeared, so ShowConnectionState updates only the texts
    // while it stays up.
    m_inputBalloon = m_trayIcon->BalloonVisible();
    m_trayIcon->SetTip(tip);
    m_trayIcon->SetText(text);
    m_trayIcon->SetIconType(type);
}

// Empty while the notice is hidden, i.e. until ShowInputProblem first reports a problem.
QString TForm1::InputProblem() const {
    return m_inputNotice->isHidden() ? QString() : m_inputNotice->text();
}

void TForm1::TrayIcon1BalloonUserClick() {
    // Qt's balloon keeps the whole click: no release reaches the icon that would have to be
    // skipped.
    bringUp();
}

void TForm1::TrayIcon1AreaChange() {
    // With the icon gone, a hidden window is the only way back to the program.
    if (!m_trayIcon->Visible() && !isVisible())
        showMinimized();
}

void TForm1::FillConfigSetList(const QString& path) {
    // The guard keeps the clear, add and select steps from reaching ComboBox1Change and loading a
    // set; m_shownSet then records the selected entry as the one the table holds.
    m_fillingSetList = true;
    const ConfigSetList list = m_session.configSets(path);
    m_setList->clear();
    m_setList->addItems(list.entries);
    m_setList->setCurrentIndex(list.selected);
    m_shownSet = list.selected;
    m_fillingSetList = false;
}

void TForm1::showLoadProblem(const QString& path, const EventFileProblem& problem) {
    // Two messages: a faulty event names the event's number and the file, and anything else says
    // the file could not be read. The path is shown with native separators.
    const QString file = QDir::toNativeSeparators(path);
    const QString text = problem.kind == EventFileProblem::Kind::FaultyEvent
                             ? tr("Błędnie zdefinowane zdarzenie [Zdarzenie %1] w pliku „%2”.\n\n"
                                  "Lista zdarzeń pozostała bez zmian.")
                                   .arg(QString::number(problem.event), file)
                             : tr("Nie można odczytać pliku „%1”.\n\n"
                                  "Lista zdarzeń pozostała bez zmian.")
                                   .arg(file);
    MessageBox::ask(this, QMessageBox::Warning, text, QMessageBox::Ok);
}

// Returns true only when the session reports no problem; on failure the message box has been shown
// and dismissed before this returns.
bool TForm1::LoadEventFile(const QString& path, bool replace) {
    if (const auto problem = m_session.loadEventFile(path, replace)) {
        showLoadProblem(path, *problem);
        return false;
    }
    return true;
}

void TForm1::ComboBox1Change() {
    // Ignores changes made while the list is being filled or set back.
    if (m_fillingSetList)
        return;
    const int index = m_setList->currentIndex();
    // The selected entry's file replaces the table's rows; on success that entry becomes the shown
    // set.
    if (LoadEventFile(m_session.configSetFile(index, m_setList->currentText()), true)) {
        m_shownSet = index;
        return;
    }
    // The list goes on naming the set whose rows the table still holds.
    m_fillingSetList = true;
    // The guard set just above keeps this step from loading the old set again.
    m_setList->setCurrentIndex(m_shownSet);
    m_fillingSetList = false;
}

void TForm1::ListView1Change() {
    // A row counts as selected only when the current index is valid and its row is in the
    // selection. E.g. with 3 rows and row 2 selected, last is 2, so delete and up are on and down
    // is off; with no rows, all three are off.
    const QModelIndex current = m_eventList->selectionModel()->currentIndex();
    const bool selected =
        current.isValid() && m_eventList->selectionModel()->isRowSelected(current.row());
    const int row = current.row();
    const int last = m_session.table().size() - 1;
    m_tools.deleteEvent->setEnabled(selected);
    m_tools.moveUp->setEnabled(selected && row > 0);
    m_tools.moveDown->setEnabled(selected && row < last);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Enter presses the default button, as in a dialog; a focused button takes it itself.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, which is masked off. Ctrl or Shift with Enter goes on
    // to the base class. A plain Enter is consumed even when OK is hidden or disabled.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (m_hideButton->isVisible() && m_hideButton->isEnabled())
            m_hideButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the window by its title bar ends the program, without the question of "X".
    event->accept();
    emit terminateRequested();
}

} // namespace telvorin::velmar
