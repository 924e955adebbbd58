#include "main_window.h"

#include "client/trayicon/tray_icon.h"
#include "desktop/app_icon.h"
#include "message_box.h"
#include "platform/data_folder.h"
#include "platform/qt_codepage.h"
#include "tool_icons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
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

namespace telvorin {
namespace {

const QString kOn = QString::fromUtf8("Włącz");
const QString kOff = QString::fromUtf8("Wyłącz");

struct StateTexts {
    const char* caption;
    const char* tip;
    const char* text;
};
const StateTexts kDisconnected = {"Włącz", "Telvorin (wyłączone)",
                                  "Kliknij, aby dostosować ustawienia.."};
const StateTexts kConnected = {"Wyłącz", "Telvorin (włączone)",
                               "Kliknij, aby skonfigurować zdarzenia.."};

// The panel's colour when "Dane.1" does not say otherwise (red F3, green C5, blue 6D).
constexpr int kPanelColour = 7194099;
constexpr int kPanelWidth = 141;
constexpr int kPanelHeight = 290;

QColor fromWindowsColour(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// An integer as the original read it: decimal, or hexadecimal after '$' or "0x".
std::optional<int> parseInteger(QString text) {
    text = text.trimmed();
    bool ok = false;
    int value = 0;
    if (text.startsWith(u'$'))
        value = static_cast<int>(text.mid(1).toUInt(&ok, 16));
    else if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        value = static_cast<int>(text.mid(2).toUInt(&ok, 16));
    else
        value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// "Dane.1": Windows-1250 text lines; a missing file gives none.
QStringList dane1Lines() {
    QFile file(dataFolder() + QStringLiteral("Dane.1"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = fromCp1250(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The side panel's own picture: a remote control in the panel's colours.
QPixmap defaultPicture(const QColor& panel) {
    QPixmap picture(kPanelWidth - 2, kPanelHeight - 2);
    picture.fill(panel);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(34, 24, 70, 240);
    p.setPen(QPen(panel.darker(220), 2));
    p.setBrush(panel.darker(160));
    p.drawRoundedRect(body, 22, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0x40, 0x30));
    p.drawEllipse(QPointF(69, 50), 9, 9);
    p.setBrush(panel.lighter(130));
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 3; ++column)
            p.drawRoundedRect(QRectF(46 + column * 17, 78 + row * 22, 12, 12), 3, 3);
    }
    p.setBrush(panel.lighter(150));
    p.drawEllipse(QPointF(69, 215), 20, 20);
    return picture;
}

} // namespace

TForm1::TForm1(ClientEngine& engine, std::unique_ptr<TTrayIcon> trayIcon, QStringList arguments,
               QWidget* parent)
    : QWidget(parent), m_engine(engine), m_trayIcon(std::move(trayIcon)) {
    setObjectName(QStringLiteral("Form1"));
    buildControls();
    FormCreate(arguments);
}

TForm1::~TForm1() {
    FormDestroy();
}

QString TForm1::defaultEventFile() const {
    return dataFolder() + QString::fromUtf8(kDefaultEventFile);
}

void TForm1::buildControls() {
    setWindowTitle(QStringLiteral(" Telvorin"));
    setWindowIcon(telvorinIcon());
    resize(512, 384);
    setMinimumSize(512, 384);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_panel1 = new QWidget(this);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setFixedSize(kPanelWidth, kPanelHeight);
    m_panel1->setAutoFillBackground(true);
    m_image1 = new QLabel(m_panel1);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setGeometry(1, 1, kPanelWidth - 2, kPanelHeight - 2);

    m_comboBox1 = new QComboBox(this);
    m_comboBox1->setObjectName(QStringLiteral("ComboBox1"));
    connect(m_comboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });

    m_toolBar1 = new QToolBar(this);
    m_toolBar1->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar1->setIconSize(QSize(16, 16));
    struct Tool {
        int number;
        const char* hint;
        QIcon icon;
        bool enabled;
    };
    const auto standard = [this](QStyle::StandardPixmap icon) {
        return style()->standardIcon(icon);
    };
    const Tool tools[] = {
        {1, "Dodaj zdarzenie", standard(QStyle::SP_FileDialogNewFolder), true},
        {2, "Usuń zdarzenie", deleteEventIcon(), false},
        {0, nullptr, {}, false},
        {4, "Przesuń w górę", standard(QStyle::SP_ArrowUp), false},
        {5, "Przesuń w dół", standard(QStyle::SP_ArrowDown), false},
        {0, nullptr, {}, false},
        {9, "Nowa konfiguracja", newTableIcon(), true},
        {0, nullptr, {}, false},
        {6, "Wczytaj konfigurację", standard(QStyle::SP_DialogOpenButton), true},
        {7, "Zapisz konfigurację", standard(QStyle::SP_DialogSaveButton), true},
    };
    for (const Tool& tool : tools) {
        if (tool.number == 0) {
            m_toolBar1->addSeparator();
            continue;
        }
        auto* button = new QToolButton(m_toolBar1);
        button->setObjectName(QStringLiteral("ToolButton%1").arg(tool.number));
        button->setToolTip(QString::fromUtf8(tool.hint));
        button->setIcon(tool.icon);
        button->setAutoRaise(true);
        button->setEnabled(tool.enabled);
        m_toolBar1->addWidget(button);
    }

    m_listView1 = new QTreeView(this);
    m_listView1->setObjectName(QStringLiteral("ListView1"));
    m_listView1->setModel(&m_engine.table());
    m_listView1->setRootIsDecorated(false);
    m_listView1->setUniformRowHeights(true);
    m_listView1->setItemsExpandable(false);
    m_listView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listView1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView1->setAllColumnsShowFocus(true);
    m_listView1->header()->setStretchLastSection(false);
    const int widths[] = {35, 80, 150, 200, 175, 200};
    for (int column = 0; column < EventRow::ColumnCount; ++column)
        m_listView1->setColumnWidth(column, widths[column]);
    connect(m_listView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ListView1Change(); });
    connect(m_listView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ListView1Change(); });
    connect(&m_engine.table(), &QAbstractItemModel::modelReset, this,
            [this] { ListView1Change(); });
    connect(&m_engine.table(), &QAbstractItemModel::rowsRemoved, this,
            [this] { ListView1Change(); });
    connect(&m_engine.table(), &QAbstractItemModel::rowsInserted, this,
            [this] { ListView1Change(); });
    connect(&m_engine.table(), &QAbstractItemModel::rowsMoved, this, [this] { ListView1Change(); });

    const auto makeButton = [this](int number, const QString& caption) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QStringLiteral("Button%1").arg(number));
        return button;
    };
    m_button1 = makeButton(1, QStringLiteral("OK"));
    m_button2 = makeButton(2, QStringLiteral("X"));
    m_button3 = makeButton(3, QStringLiteral("?"));
    m_button4 = makeButton(4, kOn);
    m_button5 = makeButton(5, QStringLiteral("Opcje"));
    for (QPushButton* small : {m_button2, m_button3})
        small->setFixedWidth(28);
    // As in a dialog: Enter presses the focused button, else the default "OK".
    for (QPushButton* button : {m_button1, m_button2, m_button3, m_button4, m_button5})
        button->setAutoDefault(true);
    m_button1->setDefault(true);
    connect(m_button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(m_button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(m_button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(m_button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(m_button5, &QPushButton::clicked, this, [this] { Button5Click(); });

    auto* right = new QVBoxLayout;
    right->addWidget(m_comboBox1);
    right->addWidget(m_toolBar1);
    right->addWidget(m_listView1, 1);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(m_panel1);
    left->addStretch(1);
    top->addLayout(left);
    top->addLayout(right, 1);
    auto* bottom = new QHBoxLayout;
    for (QPushButton* button : {m_button2, m_button3, m_button4, m_button5})
        bottom->addWidget(button);
    bottom->addStretch(1);
    bottom->addWidget(m_button1);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(top, 1);
    whole->addLayout(bottom);

    m_trayIcon->setObjectName(QStringLiteral("TrayIcon1"));
    m_trayIcon->SetIcon(telvorinIcon());
    m_trayIcon->SetShellVersion50(true); // balloons wherever the desktop can show them
    m_trayIcon->SetVisible(true);
    m_trayIcon->SetIconType(TIconType::itUser);
    // The hover tip; the connection state's texts change only the balloons' texts.
    m_trayIcon->SetTip(QStringLiteral("Telvorin"));
    m_trayIcon->SetText(QString::fromUtf8("Kliknij, by włączyć konfigurację zdalnego sterowania"));
    m_trayIcon->OnButtonUp = [this](TTrayIcon&, Qt::MouseButton button, TrayNotification) {
        TrayIcon1ButtonUp(button);
    };
    m_trayIcon->OnButtonDown = [this](TTrayIcon&, Qt::MouseButton button, TrayNotification) {
        TrayIcon1ButtonDown(button);
    };
    m_trayIcon->OnBalloonUserClick = [this](TTrayIcon&, TrayNotification) {
        TrayIcon1BalloonUserClick();
    };
    m_trayIcon->OnAreaChange = [this](TTrayIcon&, TrayNotification) { TrayIcon1AreaChange(); };
    // The icon is complete before the start-up runs, which then only changes its texts.
    m_trayIcon->Loaded();
}

QToolButton* TForm1::ToolButton(int number) const {
    return m_toolBar1->findChild<QToolButton*>(QStringLiteral("ToolButton%1").arg(number));
}

void TForm1::applyLookAndFeel() {
    m_panelColour = fromWindowsColour(kPanelColour);
    const QStringList lines = dane1Lines();
    if (!lines.isEmpty()) {
        if (const auto colour = parseInteger(lines.first()))
            m_panelColour = fromWindowsColour(*colour);
    }
    QPalette palette = m_panel1->palette();
    palette.setColor(QPalette::Window, m_panelColour);
    m_panel1->setPalette(palette);

    QImage picture(dataFolder() + QStringLiteral("Dane.2"));
    m_image1->setPixmap(picture.isNull() ? defaultPicture(m_panelColour)
                                         : QPixmap::fromImage(picture));
}

QColor TForm1::PanelColour() const {
    return m_panelColour;
}

void TForm1::FormCreate(const QStringList& arguments) {
    applyLookAndFeel();
    m_skipNextTrayClick = false;

    m_unattended = true;
    ShowConnectionState(false);
    m_unattended = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("-autorun"))
            m_unattended = true;
    }

    m_defaultFileUnloaded = !LoadEventFile(defaultEventFile(), true);
    m_engine.config().LoadSettings(TConfig::settingsPath());
    m_trayIcon->SetAutoBalloon(m_engine.config().BalloonHints);
    FillConfigSetList(QString::fromUtf8(kDefaultSetEntry));
    // Without the icon there would be no way to reach the program.
    if (!m_trayIcon->Visible())
        show();
    if (m_engine.config().AutoConnect)
        Connect(true);
}

void TForm1::FormDestroy() {
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (!m_defaultFileUnloaded || m_engine.table().size() > 0)
        m_engine.table().SaveEventFile(defaultEventFile());
    m_engine.config().SaveSettings(TConfig::settingsPath());
    m_unattended = true;
    StopConnection();
}

void TForm1::ShowConnectionState(bool connected) {
    const StateTexts& state = connected ? kConnected : kDisconnected;
    m_button4->setText(QString::fromUtf8(state.caption));
    const QString text = QString::fromUtf8(state.text);
    if (m_trayIcon->Text() == text)
        return;
    m_trayIcon->SetBalloonVisible(false);
    m_trayIcon->SetTip(QString::fromUtf8(state.tip));
    m_trayIcon->SetText(text);
    m_trayIcon->SetBalloonVisible(m_engine.config().BalloonHints && !m_unattended);
}

void TForm1::Connect(bool force) {
    const bool connected = m_button4->text() == kOff;
    StopConnection();
    if (connected || force) {
        m_button4->setEnabled(false);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const TConfig& config = m_engine.config();
        m_connectionThread =
            std::make_unique<TCPThread>(*this, config.Address, config.Port, config.Password);
    }
}

void TForm1::StopConnection() {
    if (!m_connectionThread)
        return;
    StopConnectionThread(*m_connectionThread);
    m_connectionThread.reset();
}

void TForm1::EnableOnOffButton() {
    m_button4->setEnabled(true);
}

void TForm1::FillWizard(const QString& device, const QString& button) {
    if (m_capture)
        m_capture->CaptureEvent(device, button);
}

void TForm1::MatchEvent(const QString& device, const QString& button, int level,
                        const QString& value5, const QString& value6) {
    m_engine.MatchEvent(device, button, level, value5, value6);
}

void TForm1::Button1Click() {
    // Hidden without the icon, the window could not be brought back.
    if (m_trayIcon->Visible())
        hide();
    else
        showMinimized();
}

void TForm1::bringUp() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TForm1::Button2Click() {
    m_unattended = true;
    if (m_button4->text() == kOn)
        StopConnection();
    if (m_connectionThread &&
        MessageBox::ask(this, QMessageBox::Question,
                        QString::fromUtf8("Czy przerwać zdalne sterowanie?"),
                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    emit terminateRequested();
}

QString TForm1::AboutText() const {
    QStringList lines = {
        QString::fromUtf8("Telvorin: zdalne sterowanie komputerem pilotem X10"),
        QStringLiteral("Velmar, wersja ") + QStringLiteral(TELVORIN_VERSION),
        QString::fromUtf8("Autorzy: zespół Telvorin (Vorsk)"),
        QString::fromUtf8("Kontakt: przez stronę projektu Telvorin"),
    };
    QStringList extra = dane1Lines();
    if (!extra.isEmpty())
        extra.removeFirst();
    if (!extra.isEmpty())
        lines << QString() << extra;
    return lines.join(u'\n');
}

void TForm1::Button3Click() {
    MessageBox::ask(this, QMessageBox::Information, AboutText(), QMessageBox::Ok);
}

void TForm1::Button4Click() {
    if (m_button4->text() == kOn)
        Connect(true);
    else if (m_connectionThread)
        StopConnection();
    else
        ShowConnectionState(false);
}

void TForm1::Button5Click() {
    if (OnOptions)
        OnOptions(*this);
}

void TForm1::TrayIcon1ButtonUp(Qt::MouseButton button) {
    if (button != Qt::LeftButton)
        return;
    // The release that belongs to a balloon's click is used up even while the wizard is
    // open, so that it cannot swallow a later click.
    if (m_skipNextTrayClick) {
        m_skipNextTrayClick = false;
        return;
    }
    if (WizardOpen())
        return;
    if (isVisible() && !isMinimized()) {
        hide();
        return;
    }
    bringUp();
}

void TForm1::TrayIcon1ButtonDown(Qt::MouseButton button) {
    if (button == Qt::MiddleButton)
        m_trayIcon->SetBalloonVisible(true);
}

void TForm1::TrayIcon1BalloonUserClick() {
    m_skipNextTrayClick = true;
    bringUp();
}

void TForm1::TrayIcon1AreaChange() {
    // With the icon gone, a hidden window is the only way back to the program.
    if (!m_trayIcon->Visible() && !isVisible())
        showMinimized();
}

void TForm1::FillConfigSetList(const QString& path) {
    m_fillingSetList = true;
    const auto list = telvorin::FillConfigSetList(dataFolder(), path);
    m_comboBox1->clear();
    m_comboBox1->addItems(list.entries);
    m_comboBox1->setCurrentIndex(list.selected);
    m_shownSet = list.selected;
    m_fillingSetList = false;
}

bool TForm1::LoadEventFile(const QString& path, bool replace) {
    const auto problem = m_engine.table().LoadEventFile(path, replace);
    if (!problem)
        return true;
    const QString file = QDir::toNativeSeparators(path);
    const QString what =
        problem->kind == EventFileProblem::Kind::FaultyEvent
            ? QString::fromUtf8("Błędnie zdefinowane zdarzenie [Zdarzenie %1] w pliku „%2”.")
                  .arg(QString::number(problem->event), file)
            : QString::fromUtf8("Nie można odczytać pliku „%1”.").arg(file);
    MessageBox::ask(this, QMessageBox::Warning,
                    what + QString::fromUtf8("\n\nLista zdarzeń pozostała bez zmian."),
                    QMessageBox::Ok);
    return false;
}

void TForm1::ComboBox1Change() {
    if (m_fillingSetList)
        return;
    const int index = m_comboBox1->currentIndex();
    if (LoadEventFile(index <= 0 ? defaultEventFile() : dataFolder() + m_comboBox1->currentText(),
                      true)) {
        m_shownSet = index;
        return;
    }
    // The list goes on naming the set whose rows the table still holds.
    m_fillingSetList = true;
    m_comboBox1->setCurrentIndex(m_shownSet);
    m_fillingSetList = false;
}

void TForm1::ListView1Change() {
    const QModelIndex current = m_listView1->selectionModel()->currentIndex();
    const bool selected =
        current.isValid() && m_listView1->selectionModel()->isRowSelected(current.row());
    const int row = current.row();
    const int last = m_engine.table().size() - 1;
    ToolButton(2)->setEnabled(selected);
    ToolButton(4)->setEnabled(selected && row > 0);
    ToolButton(5)->setEnabled(selected && row < last);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Enter presses the default button, as in a dialog; a focused button takes it itself.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (m_button1->isVisible() && m_button1->isEnabled())
            m_button1->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the window by its title bar ends the program, without the question of "X".
    event->accept();
    emit terminateRequested();
}

} // namespace telvorin
