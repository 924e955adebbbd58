#include "event_wizard.h"

#include "application_chooser.h"
#include "platform/focus_tracker.h"

#include "client/engine/action_codec.h"
#include "client/engine/key_names.h"
#include "form_parts.h"
#include "qt_virtual_keys.h"
#include "x11_desktop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

namespace telvorin::velmar {
namespace {

// Read-only fields and the disabled name field look like the dialog, not like input.
void setFieldColour(QLineEdit* field, bool enabled) {
    QPalette palette = field->palette();
    const QPalette standard = field->style()->standardPalette();
    palette.setColor(QPalette::Base,
                     enabled ? standard.color(QPalette::Base) : standard.color(QPalette::Button));
    field->setPalette(palette);
}

// Fills a sorted list: each shown text with its item data, ordered as a list box sorts its
// texts, by the user's language.
void addSorted(QComboBox* list, std::vector<std::pair<QString, int>> items) {
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.first, b.first) < 0;
    });
    for (const auto& [shown, data] : items)
        list->addItem(shown, data);
}

// Small icons of the special-key menu: a folder for a group, a key cap for a key.
QIcon keyIcon(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(170), 1));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2.5, 2.5);
    p.setBrush(colour.lighter(140));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(3.5, 3.5, 9, 7), 1.5, 1.5);
    return QIcon(pixmap);
}

bool sameMenuCaption(QString a, QString b) {
    a.remove(u'&');
    b.remove(u'&');
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The caption of a wizard page, and the action kind of a page of PageControl2.
constexpr const char* kPageCaption = "telvorinPageCaption";
constexpr const char* kPageKind = "telvorinPageKind";

// Which item of ComboBox4 and ComboBox2 is chosen first: "Lewy przycisk myszy: kliknięcie"
// and "Wszystkie".
constexpr int kFirstMouseCommand = 2;
constexpr int kFirstSwitchTarget = 8;

} // namespace

// --- key-sequence field --------------------------------------------------------------

bool KeyCaptureEdit::event(QEvent* event) {
    // Every key belongs to the sequence, none to a shortcut of the dialog.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void KeyCaptureEdit::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (OnKeyDown)
        OnKeyDown(*event);
}

void KeyCaptureEdit::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
    // A held key repeats its press only, as the sequence's replay expects.
    if (OnKeyUp && !event->isAutoRepeat())
        OnKeyUp(*event);
}

// --- the wizard ----------------------------------------------------------------------

TForm2::TForm2(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Form2"));
    setModal(true);

    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 8);
    whole->addWidget(makeFormHeader(this, tr("Definiowanie nowego zdarzenia")));

    m_steps = named(new QStackedWidget(this), "PageControl1");
    m_steps->addWidget(m_buttonStep = buildPage1());
    m_steps->addWidget(m_actionStep = buildPage2());
    m_steps->addWidget(m_nameStep = buildPage3());
    auto* pages = new QHBoxLayout;
    pages->setContentsMargins(8, 0, 8, 0);
    pages->addWidget(m_steps);
    whole->addLayout(pages, 1);

    m_backButton = named(new QPushButton(tr("< Wstecz"), this), "Button3");
    m_nextButton = named(new QPushButton(tr("Dalej >"), this), "Button1");
    m_cancelButton = named(new QPushButton(tr("Anuluj"), this), "Button2");
    // Only "Dalej >" is ever the default button, and only where the table says so.
    for (QPushButton* button : {m_nextButton, m_cancelButton, m_backButton})
        button->setAutoDefault(false);
    m_nextButton->setDefault(true);
    m_nextButton->setEnabled(false);
    m_backButton->setEnabled(false);
    connect(m_nextButton, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_backButton, &QPushButton::clicked, this, [this] { Button3Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addStretch(1);
    buttons->addWidget(m_backButton);
    buttons->addWidget(m_nextButton);
    buttons->addSpacing(8);
    buttons->addWidget(m_cancelButton);
    whole->addLayout(buttons);

    m_programDialog.kind = TFileDialog::Kind::Open;
    m_programDialog.Title = tr("Wybierz aplikację do uruchomienia");
    m_programDialog.Filter = tr("Aplikacje (*.exe)") + QStringLiteral("|*.exe|") +
                             tr("Wszystkie pliki (*.*)") + QStringLiteral("|*.*");
    // Programs here have no ".exe": offer every file first, and add no extension to a
    // chosen name, which would turn "/usr/bin/vlc" into a file that does not exist.
    m_programDialog.FilterIndex = 2;
    m_programDialog.FileMustExist = true;

    setUpFixedForm(this, 504, 350);
    FormCreate();
}

QWidget* TForm2::buildPage1() {
    auto* page = named(new QWidget, "TabSheet1");
    page->setProperty(kPageCaption, tr("Zdefiniuj przycisk"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(makeBoldHeading(tr("Wybór przycisku na pilocie"), page));

    auto* chosen = new QGroupBox(tr(" Wybrany przycisk "), page);
    auto* chosenLayout = new QGridLayout(chosen);
    m_deviceField = named(new QLineEdit(chosen), "Edit1");
    m_buttonField = named(new QLineEdit(chosen), "Edit2");
    for (QLineEdit* field : {m_deviceField, m_buttonField}) {
        field->setReadOnly(true);
        // Reached by a click only, which passes the focus straight on.
        field->setFocusPolicy(Qt::ClickFocus);
        field->installEventFilter(this);
        setFieldColour(field, false);
        connect(field, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    }
    chosenLayout->addWidget(new QLabel(tr("Urządzenie:"), chosen), 0, 0);
    chosenLayout->addWidget(m_deviceField, 0, 1);
    chosenLayout->addWidget(new QLabel(tr("Przycisk:"), chosen), 1, 0);
    chosenLayout->addWidget(m_buttonField, 1, 1);
    chosenLayout->addWidget(
        makeNote(tr("Naciśnij wybrany przycisk na kontrolerze zdalnego sterowania"), chosen), 0, 2,
        2, 1);
    chosenLayout->setColumnStretch(2, 1);
    layout->addWidget(chosen);

    auto* conditions = new QGroupBox(tr(" Przełączniki warunkujące aktywację "), page);
    auto* grid = new QGridLayout(conditions);
    grid->setVerticalSpacing(2);
    // The "Aktywny" and "Nieaktywny" boxes of switches A to H, in the form's names.
    static constexpr int kNumbers[8][2] = {{1, 5},   {2, 6},   {3, 7},   {4, 8},
                                           {14, 10}, {15, 11}, {16, 12}, {17, 13}};
    for (int i = 0; i < 8; ++i) {
        const QChar letter(u'A' + i);
        auto* setBox = new QCheckBox(tr("%1 - Aktywny").arg(letter), conditions);
        setBox->setObjectName(QStringLiteral("CheckBox%1").arg(kNumbers[i][0]));
        setBox->setLayoutDirection(Qt::RightToLeft); // caption on the left of the box
        auto* resetBox = new QCheckBox(tr("Nieaktywny"), conditions);
        resetBox->setObjectName(QStringLiteral("CheckBox%1").arg(kNumbers[i][1]));
        m_conditionBoxes[static_cast<std::size_t>(i)] = {setBox, resetBox};
        for (QCheckBox* box : {setBox, resetBox})
            connect(box, &QCheckBox::toggled, this, [this, box] { CheckBox1Click(box); });
        const int row = i % 4;
        const int column = i < 4 ? 0 : 3;
        grid->addWidget(setBox, row, column, Qt::AlignRight);
        grid->addWidget(resetBox, row, column + 1);
    }
    grid->setColumnMinimumWidth(2, 24);
    grid->setColumnStretch(2, 1);
    layout->addWidget(conditions);
    m_applications = new ApplicationChooser(FocusTracker::session(), page);
    layout->addWidget(m_applications);
    layout->addStretch(1);
    return page;
}

QWidget* TForm2::buildPage2() {
    auto* page = named(new QWidget, "TabSheet2");
    page->setProperty(kPageCaption, tr("Zdefiniuj funkcję"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(makeBoldHeading(tr("Wybór funkcji powiązanej z przyciskiem"), page));

    auto* choice = new QGroupBox(tr(" Wybór funkcji "), page);
    auto* choiceLayout = new QHBoxLayout(choice);
    m_actionKindList = named(new QComboBox(choice), "ComboBox1");
    m_actionKindList->setEditable(false);
    choiceLayout->addWidget(new QLabel(tr("Dostępne funkcje:"), choice));
    choiceLayout->addWidget(m_actionKindList, 1);
    layout->addWidget(choice);

    auto* settings = new QGroupBox(tr(" Konfiguracja funkcji "), page);
    auto* settingsLayout = new QVBoxLayout(settings);
    m_actionPages = named(new QStackedWidget(settings), "PageControl2");
    m_actionPages->addWidget(buildKeyboardPage());
    m_actionPages->addWidget(buildMousePage());
    m_actionPages->addWidget(buildLaunchPage());
    m_actionPages->addWidget(buildSwitchPage());
    m_actionPages->addWidget(buildFunctionPage());
    settingsLayout->addWidget(m_actionPages);
    layout->addWidget(settings, 1);
    connect(m_actionKindList, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    return page;
}

QWidget* TForm2::buildKeyboardPage() {
    auto* page = named(new QWidget, "TabSheet3");
    page->setProperty(kPageKind, static_cast<int>(ActionKind::Keyboard));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Sekwencja klawiszy:"), page));
    m_keySequenceField = named(new KeyCaptureEdit(page), "Edit3");
    m_keySequenceField->setReadOnly(true);
    m_keySequenceField->installEventFilter(this);
    // A held key records one press per repeat and a single release.
    repeatOnlyKeyPresses();
    m_keySequenceField->OnKeyDown = [this](const QKeyEvent& event) { Edit3KeyDown(event); };
    m_keySequenceField->OnKeyUp = [this](const QKeyEvent& event) { Edit3KeyUp(event); };
    layout->addWidget(m_keySequenceField);

    auto* toolBar = named(new QToolBar(page), "ToolBar1");
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->setIconSize(QSize(16, 16));
    m_clearSequenceButton = named(new QToolButton(toolBar), "ToolButton1");
    m_clearSequenceButton->setText(tr("Usuń sekwencję"));
    m_clearSequenceButton->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    m_clearSequenceButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_clearSequenceButton->setAutoRaise(true);
    connect(m_clearSequenceButton, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    m_specialKeyButton = named(new QToolButton(toolBar), "ToolButton2");
    m_specialKeyButton->setText(tr("Wstaw klawisz specjalny"));
    m_specialKeyButton->setIcon(keyIcon(QColor(0x7A, 0x9C, 0xC8)));
    m_specialKeyButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_specialKeyButton->setAutoRaise(true);
    m_specialKeyMenu = named(new QMenu(this), "PopupMenu1");
    m_specialKeyButton->setMenu(m_specialKeyMenu);
    m_specialKeyButton->setPopupMode(QToolButton::MenuButtonPopup);
    connect(m_specialKeyMenu, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
    connect(m_specialKeyButton, &QToolButton::clicked, this,
            [this] { ToolButton2Click(std::nullopt); });
    toolBar->addWidget(m_clearSequenceButton);
    toolBar->addWidget(m_specialKeyButton);
    layout->addWidget(toolBar);
    layout->addStretch(1);
    return page;
}

QWidget* TForm2::buildMousePage() {
    auto* page = named(new QWidget, "TabSheet6");
    page->setProperty(kPageKind, static_cast<int>(ActionKind::Mouse));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Zdarzenie:"), page));
    m_mouseCommandList = named(new QComboBox(page), "ComboBox4");
    // Every list shows the translations and keeps the stored text's place as item data.
    for (std::size_t i = 0; i < kMouseCommandTexts.size(); ++i)
        m_mouseCommandList->addItem(shownMouseCommand(i), static_cast<int>(i));
    m_mouseCommandList->setCurrentIndex(m_mouseCommandList->findData(kFirstMouseCommand));
    layout->addWidget(m_mouseCommandList);
    layout->addWidget(new QLabel(tr("Opcja dodatkowa:"), page));
    m_twiceBox = named(
        new QCheckBox(
            tr("Wykonaj zdarzenie dwukrotnie (nie dotyczy naciśnięcia, ani puszczenia przycisku)"),
            page),
        "CheckBox9");
    layout->addWidget(m_twiceBox);
    layout->addStretch(1);
    return page;
}

QWidget* TForm2::buildLaunchPage() {
    auto* page = named(new QWidget, "TabSheet4");
    page->setProperty(kPageKind, static_cast<int>(ActionKind::Launch));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Ścieżka pliku:"), page));
    auto* pathLine = new QHBoxLayout;
    // The root of the system's disk, as the first place to look.
    m_launchFileField = named(new QLineEdit(QStringLiteral("/"), page), "Edit4");
    auto* browse = named(new QToolButton(page), "SpeedButton1");
    browse->setText(QStringLiteral("..."));
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setAutoRaise(true);
    connect(browse, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    pathLine->addWidget(m_launchFileField, 1);
    pathLine->addWidget(browse);
    layout->addLayout(pathLine);
    layout->addWidget(new QLabel(tr("Parametry uruchomienia:"), page));
    m_launchParametersField = named(new QLineEdit(page), "Edit5");
    layout->addWidget(m_launchParametersField);
    layout->addStretch(1);
    return page;
}

QWidget* TForm2::buildSwitchPage() {
    auto* page = named(new QWidget, "TabSheet5");
    page->setProperty(kPageKind, static_cast<int>(ActionKind::SwitchChange));
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Przełącznik:"), page), 0, 0);
    m_switchTargetList = named(new QComboBox(page), "ComboBox2");
    for (std::size_t i = 0; i < kSwitchTargets.size(); ++i)
        m_switchTargetList->addItem(shownSwitchTarget(i), static_cast<int>(i));
    m_switchTargetList->setCurrentIndex(m_switchTargetList->findData(kFirstSwitchTarget));
    layout->addWidget(m_switchTargetList, 1, 0);
    layout->addWidget(new QLabel(tr("Nowy stan:"), page), 0, 1);
    m_setRadio = named(new QRadioButton(tr("Ustawiony"), page), "RadioButton1");
    m_resetRadio = named(new QRadioButton(tr("Nie ustawiony"), page), "RadioButton2");
    m_toggleRadio = named(new QRadioButton(tr("Zmieniony na przeciwny"), page), "RadioButton3");
    m_toggleRadio->setChecked(true);
    layout->addWidget(m_setRadio, 1, 1);
    layout->addWidget(m_resetRadio, 2, 1);
    layout->addWidget(m_toggleRadio, 3, 1);
    layout->setRowStretch(4, 1);
    return page;
}

QWidget* TForm2::buildFunctionPage() {
    auto* page = named(new QWidget, "TabSheet7");
    page->setProperty(kPageKind, static_cast<int>(ActionKind::Function));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Wybór funkcji systemu:"), page));
    m_systemFunctions = named(new QComboBox(page), "ComboBox3");
    std::vector<std::pair<QString, int>> functions;
    for (int i = 1; i <= static_cast<int>(kFunctionNames.size()); ++i)
        functions.emplace_back(shownSystemFunction(static_cast<SystemFunction>(i)), i);
    addSorted(m_systemFunctions, std::move(functions));
    m_systemFunctions->setCurrentIndex(
        m_systemFunctions->findData(static_cast<int>(SystemFunction::CloseApplication)));
    layout->addWidget(m_systemFunctions);
    layout->addWidget(makeNote(tr("Większość funkcji systemowych może być uruchomiona z poziomu "
                                  "interfejsu graficznego systemu, a umieszczone tutaj mogą zostać "
                                  "użyte do ich szybkiego wywołania."),
                               page));
    layout->addStretch(1);
    return page;
}

QWidget* TForm2::buildPage3() {
    auto* page = named(new QWidget, "TabSheet8");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(makeBoldHeading(tr("Wybór nazwy dla zdarzenia"), page));

    auto* group = new QGroupBox(tr(" Wybór nazwy "), page);
    auto* groupLayout = new QGridLayout(group);
    m_nameBox = named(new QCheckBox(tr("Określ nazwę dla zdarzenia:"), group), "CheckBox18");
    connect(m_nameBox, &QCheckBox::toggled, this, [this] { CheckBox18Click(); });
    m_nameField = named(new QLineEdit(group), "Edit6");
    m_nameField->setMaxLength(32767);
    m_nameField->setEnabled(false);
    setFieldColour(m_nameField, false);
    auto* image = named(new QLabel(group), "Image1");
    image->setAlignment(Qt::AlignTop);
    groupLayout->addWidget(m_nameBox, 0, 0, 1, 2);
    groupLayout->addWidget(m_nameField, 1, 0, 1, 2);
    groupLayout->addWidget(image, 2, 0);
    groupLayout->addWidget(
        makeNote(
            tr("Jeśli do zdarzenia nie zostanie przypisana nazwa, na ekranie będzie wypisywana "
               "nazwa użytego przycisku na pilocie. Jeśli z przyciskiem będzie powiązanych wiele "
               "zdarzeń, na ekranie będzie pojawiała się nazwa ostatniej z wykonanych. Zdarzenia "
               "są wykonywane od góry listy do dołu, o ile spełniony jest warunek, zdefiniowany "
               "za pomocą przełączników."),
            group),
        2, 1);
    groupLayout->setColumnStretch(1, 1);
    layout->addWidget(group);

    auto* finish = new QLabel(
        tr("Naciśnij przycisk <b>&quot;Dalej &gt;&quot;</b>, aby zakończyć definiowanie zdarzenia"),
        page);
    finish->setTextFormat(Qt::RichText);
    layout->addWidget(finish);
    layout->addStretch(1);
    return page;
}

void TForm2::FormCreate() {
    if (auto* image = findChild<QLabel*>(QStringLiteral("Image1")))
        image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    showPage(m_buttonStep);

    // Each page's kind in the language of the windows, with the page itself.
    std::vector<std::pair<QString, int>> kinds;
    for (int i = 0; i < m_actionPages->count(); ++i)
        kinds.emplace_back(shownActionKind(static_cast<ActionKind>(
                               m_actionPages->widget(i)->property(kPageKind).toInt())),
                           i);
    const QSignalBlocker quiet(m_actionKindList);
    addSorted(m_actionKindList, std::move(kinds));
    m_actionKindList->setCurrentIndex(0);
    ComboBox1Change();
    m_lastSpecialKey = kVkReturn;
}

void TForm2::showPage(QWidget* page) {
    m_steps->setCurrentWidget(page);
}

void TForm2::Button1Click() {
    QWidget* page = m_steps->currentWidget();
    if (page == m_buttonStep) {
        m_backButton->setEnabled(true);
        showPage(m_actionStep);
        // Enter belongs to the key sequence on this page.
        m_nextButton->setDefault(false);
        m_actionKindList->setFocus();
    } else if (page == m_actionStep) {
        m_backButton->setEnabled(true);
        showPage(m_nameStep);
        m_nextButton->setDefault(true);
    } else {
        accept();
    }
}

void TForm2::Button3Click() {
    QWidget* page = m_steps->currentWidget();
    if (page == m_actionStep) {
        m_backButton->setEnabled(false);
        m_nextButton->setDefault(true);
        showPage(m_buttonStep);
    } else if (page == m_nameStep) {
        m_backButton->setEnabled(true);
        showPage(m_actionStep);
        m_nextButton->setDefault(false);
        m_actionKindList->setFocus();
    }
}

void TForm2::CaptureEvent(const QString& device, const QString& button) {
    m_deviceField->setText(device);
    m_buttonField->setText(button);
}

void TForm2::Edit2Change() {
    m_nextButton->setEnabled(!m_deviceField->text().isEmpty() && !m_buttonField->text().isEmpty());
}

void TForm2::Edit1Enter() {
    if (m_nextButton->isEnabled())
        m_nextButton->setFocus();
    else
        m_cancelButton->setFocus();
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_deviceField || watched == m_buttonField) && event->type() == QEvent::FocusIn)
        Edit1Enter();
    // Keys held from before the field had the focus are not the field's; a menu opened
    // from the field and closed again takes nothing away.
    if (watched == m_keySequenceField && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        m_heldKeys.clear();
    return QDialog::eventFilter(watched, event);
}

void TForm2::CheckBox1Click(QCheckBox* box) {
    if (!box->isChecked())
        return;
    for (const SwitchBoxes& pair : m_conditionBoxes) {
        if (box == pair.set)
            pair.reset->setChecked(false);
        else if (box == pair.reset)
            pair.set->setChecked(false);
    }
}

void TForm2::ComboBox1Change() {
    const QVariant page = m_actionKindList->currentData();
    if (page.isValid())
        m_actionPages->setCurrentIndex(page.toInt());
}

void TForm2::appendToSequence(const QString& token) {
    m_keySequenceField->setText(m_keySequenceField->text() + token);
    m_keySequenceField->end(false);
}

void TForm2::Edit3KeyDown(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab)
        return;
    if (const auto code = virtualKeyForEvent(event)) {
        m_heldKeys.insert(code);
        appendToSequence(keyTokenText(code, true));
    }
}

void TForm2::Edit3KeyUp(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab)
        return;
    // Only a key pressed here: the Enter that chose an item of the special-key menu comes
    // back here released once the menu has closed.
    if (const auto code = virtualKeyForEvent(event); code && m_heldKeys.remove(code))
        appendToSequence(keyTokenText(code, false));
}

void TForm2::ToolButton1Click() {
    m_keySequenceField->clear();
    m_keySequenceField->setFocus();
}

void TForm2::PopupMenu1Popup() {
    m_specialKeyMenu->clear();
    // The group menus of the last opening go with their items.
    for (QMenu* old : m_specialKeyMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        delete old;
    m_specialKeyMenu->addSeparator();

    const QIcon groupIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon groupKeyIcon = keyIcon(QColor(0xC8, 0xD4, 0xE4));
    const QIcon topKeyIcon = keyIcon(QColor(0xF3, 0xC5, 0x6D));
    for (const TKeyAndName& key : KeyNames) {
        QMenu* parent = m_specialKeyMenu;
        const QString group = *key.Group ? shownKeyGroup(key.Group) : QString();
        if (!group.isEmpty()) {
            parent = nullptr;
            for (QAction* action : m_specialKeyMenu->actions()) {
                if (action->menu() && sameMenuCaption(action->text(), group)) {
                    parent = action->menu();
                    break;
                }
            }
            if (!parent) {
                parent = new QMenu(group, m_specialKeyMenu);
                parent->setIcon(groupIcon);
                m_specialKeyMenu->insertMenu(m_specialKeyMenu->actions().value(0), parent);
            }
        }
        if (key.isSeparator()) {
            parent->addSeparator();
            continue;
        }
        QMenu* item =
            parent->addMenu(group.isEmpty() ? topKeyIcon : groupKeyIcon, shownKeyName(key));
        const int code = key.Code;
        connect(item->addAction(tr("Naciśnięcie")), &QAction::triggered, this,
                [this, code] { ToolButton2Click(code); });
        connect(item->addAction(tr("Puszczenie")), &QAction::triggered, this,
                [this, code] { ToolButton2Click(-code); });
    }
}

void TForm2::ToolButton2Click(std::optional<int> value) {
    m_lastSpecialKey = value ? *value : -m_lastSpecialKey;
    if (m_lastSpecialKey >= 0)
        appendToSequence(keyTokenText(static_cast<std::uint8_t>(m_lastSpecialKey), true));
    else
        appendToSequence(keyTokenText(static_cast<std::uint8_t>(-m_lastSpecialKey), false));
}

void TForm2::SpeedButton1Click() {
    const QFileInfo current(m_launchFileField->text());
    const QString folder = current.isDir() ? current.filePath() : current.path();
    if (QFileInfo(folder).isDir())
        m_programDialog.InitialDir = folder;
    if (m_programDialog.Execute(this))
        m_launchFileField->setText(QDir::toNativeSeparators(m_programDialog.FileName));
}

void TForm2::CheckBox18Click() {
    const bool on = m_nameBox->isChecked();
    m_nameField->setEnabled(on);
    setFieldColour(m_nameField, on);
}

WizardChoices TForm2::choices() const {
    WizardChoices chosen;
    chosen.device = m_deviceField->text();
    chosen.button = m_buttonField->text();
    for (std::size_t i = 0; i < chosen.switches.size(); ++i)
        chosen.switches[i] = {m_conditionBoxes[i].set->isChecked(),
                              m_conditionBoxes[i].reset->isChecked()};
    if (const QVariant page = m_actionKindList->currentData(); page.isValid())
        chosen.kind = static_cast<ActionKind>(
            m_actionPages->widget(page.toInt())->property(kPageKind).toInt());
    chosen.keySequence = m_keySequenceField->text();
    chosen.mouseCommand = static_cast<std::size_t>(m_mouseCommandList->currentData().toInt());
    chosen.twice = m_twiceBox->isChecked();
    chosen.launch = {m_launchFileField->text(), m_launchParametersField->text()};
    chosen.switchTarget = static_cast<std::size_t>(m_switchTargetList->currentData().toInt());
    chosen.switchMode = m_setRadio->isChecked()     ? SwitchMode::Set
                        : m_resetRadio->isChecked() ? SwitchMode::Reset
                                                    : SwitchMode::Toggle;
    chosen.function = static_cast<SystemFunction>(m_systemFunctions->currentData().toInt());
    chosen.named = m_nameBox->isChecked();
    chosen.name = m_nameField->text();
    chosen.applications = m_applications->text();
    return chosen;
}

QString TForm2::BuildParameter() const {
    return wizardParameter(choices());
}

QString TForm2::SwitchCondition() const {
    return wizardSwitchCondition(choices());
}

EventRow TForm2::Row() const {
    return wizardRow(choices());
}

} // namespace telvorin::velmar
