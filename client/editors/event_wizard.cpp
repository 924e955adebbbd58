/*
 * Builds a modal, three-page dialog that defines one event: the remote's device and button with
 * switch conditions, then an action with its settings, then an optional name. The constructor
 * builds the pages and the button row, and FormCreate then fills the action list. CaptureEvent
 * fills the device and button fields, and those fields enable "Dalej >". Button1Click and
 * Button3Click move between the pages, and Row gathers every field into an EventRow. On the
 * keyboard page, KeyCaptureEdit passes each key press and release to Edit3KeyDown and Edit3KeyUp,
 * which append tokens to the sequence and track the pressed keys in m_heldKeys.
 */
#include "event_wizard.h"

#include "client/actions/action_codec.h"
#include "client/actions/key_names.h"
#include "client/core/switches.h"
#include "client/core/x11_desktop.h"
#include "form_header.h"
#include "qt_virtual_keys.h"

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

namespace telvorin {
namespace {

// Every caption in this file is a UTF-8 literal containing Polish letters, so each one goes
// through this conversion.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// Buttons and fields carry the names of the system's own form description.
template <typename Widget> Widget* named(Widget* widget, const char* name) {
    // Setting the object name lets findChild locate a widget later; FormCreate finds "Image1" this
    // way.
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* boldHeading(const char* text, QWidget* parent) {
    auto* label = new QLabel(u8(text), parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* note(const char* text, QWidget* parent) {
    auto* label = new QLabel(u8(text), parent);
    label->setWordWrap(true);
    return label;
}

// Read-only fields and the disabled name field look like the dialog, not like input.
void setFieldColour(QLineEdit* field, bool enabled) {
    QPalette palette = field->palette();
    // Both colours come from the style's standard palette rather than the field's own palette, so
    // repeated calls can switch the field between enabled and disabled without drifting away from
    // the original colours.
    const QPalette standard = field->style()->standardPalette();
    palette.setColor(QPalette::Base,
                     enabled ? standard.color(QPalette::Base) : standard.color(QPalette::Button));
    field->setPalette(palette);
}

// Sorted as a list box sorts its texts, by the user's language.
QStringList sortedTexts(QStringList texts) {
    // Sorts the copy it was given by QString::localeAwareCompare, which follows the user's locale
    // rather than code-point order.
    std::sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        return QString::localeAwareCompare(a, b) < 0;
    });
    return texts;
}

// Small icons of the special-key menu: a folder for a group, a key cap for a key.
QIcon keyIcon(const QColor& colour) {
    // Draws a 16x16 transparent image with a rounded key body outlined in a darker shade and a
    // lighter inner face; the caller picks the base colour.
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

// Removes mnemonic ampersands and ignores case, so "&Strzałki" and "strzałki" count as the same
// caption when PopupMenu1Popup looks for an existing group submenu.
bool sameMenuCaption(QString a, QString b) {
    a.remove(u'&');
    b.remove(u'&');
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Name of the dynamic property under which each settings page stores its caption; FormCreate reads
// it back to fill the action list.
constexpr const char* kPageCaption = "telvorinPageCaption";

} // namespace

// --- key-sequence field --------------------------------------------------------------

bool KeyCaptureEdit::event(QEvent* event) {
    // Every key belongs to the sequence, none to a shortcut of the dialog.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting ShortcutOverride makes the key arrive as an ordinary key press on this field,
        // so no dialog shortcut or default button can take it first.
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void KeyCaptureEdit::keyPressEvent(QKeyEvent* event) {
    // Accepting the event without calling QLineEdit::keyPressEvent types nothing into the field
    // and keeps the key away from the dialog, so Enter and Escape do not close it; the text
    // changes only through the OnKeyDown handler.
    event->accept();
    if (OnKeyDown)
        OnKeyDown(*event);
}

void KeyCaptureEdit::keyReleaseEvent(QKeyEvent* event) {
    // Accepted for the same reason as the press, whether or not a handler is set.
    event->accept();
    // A held key repeats its press only, as the sequence's replay expects.
    if (OnKeyUp && !event->isAutoRepeat())
        OnKeyUp(*event);
}

// --- the wizard ----------------------------------------------------------------------

TForm2::TForm2(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Form2"));
    setModal(true);

    // Stacks the header, the page area (given all spare height by stretch 1) and the button row.
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 8);
    whole->addWidget(makeFormHeader(this, u8("Definiowanie nowego zdarzenia")));

    // The three wizard pages; Button1Click and Button3Click compare the current page against these
    // stored pointers, so the pointers and the stack must hold the same widgets.
    m_pageControl1 = named(new QStackedWidget(this), "PageControl1");
    m_pageControl1->addWidget(m_tabSheet1 = buildPage1());
    m_pageControl1->addWidget(m_tabSheet2 = buildPage2());
    m_pageControl1->addWidget(m_tabSheet8 = buildPage3());
    auto* pages = new QHBoxLayout;
    pages->setContentsMargins(8, 0, 8, 0);
    pages->addWidget(m_pageControl1);
    whole->addLayout(pages, 1);

    m_button3 = named(new QPushButton(u8("< Wstecz"), this), "Button3");
    m_button1 = named(new QPushButton(u8("Dalej >"), this), "Button1");
    m_button2 = named(new QPushButton(u8("Anuluj"), this), "Button2");
    // Only "Dalej >" is ever the default button, and only where the table says so.
    for (QPushButton* button : {m_button1, m_button2, m_button3})
        button->setAutoDefault(false);
    // "Dalej >" starts disabled and is enabled by Edit2Change only once both the device field and
    // the button field are non-empty.
    m_button1->setDefault(true);
    m_button1->setEnabled(false);
    m_button3->setEnabled(false);
    connect(m_button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(m_button2, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addStretch(1);
    buttons->addWidget(m_button3);
    buttons->addWidget(m_button1);
    buttons->addSpacing(8);
    buttons->addWidget(m_button2);
    whole->addLayout(buttons);

    // The filter uses "caption|pattern" pairs; with FilterIndex 2 the dialog opens on the "all
    // files" pair.
    m_openDialog1.kind = TFileDialog::Kind::Open;
    m_openDialog1.Title = u8("Wybierz aplikację do uruchomienia");
    m_openDialog1.Filter = u8("Aplikacje (*.exe)|*.exe|Wszystkie pliki (*.*)|*.*");
    // Programs here have no ".exe": offer every file first, and add no extension to a
    // chosen name, which would turn "/usr/bin/vlc" into a file that does not exist.
    m_openDialog1.FilterIndex = 2;
    m_openDialog1.FileMustExist = true;

    setUpFixedForm(this, 504, 350);
    // Must run after every page is built, because FormCreate reads the settings pages' captions
    // and looks up "Image1" by name.
    FormCreate();
}

QWidget* TForm2::buildPage1() {
    auto* page = named(new QWidget, "TabSheet1");
    page->setProperty(kPageCaption, u8("Zdefiniuj przycisk"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(boldHeading("Wybór przycisku na pilocie", page));

    auto* chosen = new QGroupBox(u8(" Wybrany przycisk "), page);
    auto* chosenLayout = new QGridLayout(chosen);
    m_edit1 = named(new QLineEdit(chosen), "Edit1");
    m_edit2 = named(new QLineEdit(chosen), "Edit2");
    // Both fields are filled only by CaptureEvent; each text change runs Edit2Change to re-check
    // whether "Dalej >" may be enabled.
    for (QLineEdit* field : {m_edit1, m_edit2}) {
        field->setReadOnly(true);
        // Reached by a click only, which passes the focus straight on.
        field->setFocusPolicy(Qt::ClickFocus);
        // Focus arriving in either field is handled in eventFilter, which sends it on to "Dalej >"
        // or "Anuluj".
        field->installEventFilter(this);
        setFieldColour(field, false);
        connect(field, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    }
    chosenLayout->addWidget(new QLabel(u8("Urządzenie:"), chosen), 0, 0);
    chosenLayout->addWidget(m_edit1, 0, 1);
    chosenLayout->addWidget(new QLabel(u8("Przycisk:"), chosen), 1, 0);
    chosenLayout->addWidget(m_edit2, 1, 1);
    chosenLayout->addWidget(
        note("Naciśnij wybrany przycisk na kontrolerze zdalnego sterowania", chosen), 0, 2, 2, 1);
    chosenLayout->setColumnStretch(2, 1);
    layout->addWidget(chosen);

    auto* conditions = new QGroupBox(u8(" Przełączniki warunkujące aktywację "), page);
    auto* grid = new QGridLayout(conditions);
    grid->setVerticalSpacing(2);
    // The "Aktywny" and "Nieaktywny" boxes of switches A to H, in the form's names.
    static constexpr int kNumbers[8][2] = {{1, 5},   {2, 6},   {3, 7},   {4, 8},
                                           {14, 10}, {15, 11}, {16, 12}, {17, 13}};
    // Places switches A–D in rows 0–3 of columns 0 and 1, and switches E–H in the same rows of
    // columns 3 and 4; column 2 is a stretching spacer. For example, i = 5 gives "F", the names
    // CheckBox15 and CheckBox11, row 1 and column 3.
    for (int i = 0; i < 8; ++i) {
        const QChar letter(u'A' + i);
        auto* aktywny = new QCheckBox(QString(letter) + u8(" - Aktywny"), conditions);
        aktywny->setObjectName(QStringLiteral("CheckBox%1").arg(kNumbers[i][0]));
        aktywny->setLayoutDirection(Qt::RightToLeft); // caption on the left of the box
        auto* nieaktywny = new QCheckBox(u8("Nieaktywny"), conditions);
        nieaktywny->setObjectName(QStringLiteral("CheckBox%1").arg(kNumbers[i][1]));
        m_switches[static_cast<std::size_t>(i)] = {aktywny, nieaktywny};
        for (QCheckBox* box : {aktywny, nieaktywny})
            connect(box, &QCheckBox::toggled, this, [this, box] { CheckBox1Click(box); });
        const int row = i % 4;
        const int column = i < 4 ? 0 : 3;
        grid->addWidget(aktywny, row, column, Qt::AlignRight);
        grid->addWidget(nieaktywny, row, column + 1);
    }
    grid->setColumnMinimumWidth(2, 24);
    grid->setColumnStretch(2, 1);
    layout->addWidget(conditions);
    layout->addStretch(1);
    return page;
}

QWidget* TForm2::buildPage2() {
    auto* page = named(new QWidget, "TabSheet2");
    page->setProperty(kPageCaption, u8("Zdefiniuj funkcję"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(boldHeading("Wybór funkcji powiązanej z przyciskiem", page));

    auto* choice = new QGroupBox(u8(" Wybór funkcji "), page);
    auto* choiceLayout = new QHBoxLayout(choice);
    m_comboBox1 = named(new QComboBox(choice), "ComboBox1");
    m_comboBox1->setEditable(false);
    choiceLayout->addWidget(new QLabel(u8("Dostępne funkcje:"), choice));
    choiceLayout->addWidget(m_comboBox1, 1);
    layout->addWidget(choice);

    auto* settings = new QGroupBox(u8(" Konfiguracja funkcji "), page);
    auto* settingsLayout = new QVBoxLayout(settings);
    // Settings pages by stack index: keyboard 0, mouse 1, launch 2, switch 3, function 4.
    // ComboBox1 stores this index as item data, so the list order can differ from the stack order.
    m_pageControl2 = named(new QStackedWidget(settings), "PageControl2");
    m_pageControl2->addWidget(buildKeyboardPage());
    m_pageControl2->addWidget(buildMousePage());
    m_pageControl2->addWidget(buildLaunchPage());
    m_pageControl2->addWidget(buildSwitchPage());
    m_pageControl2->addWidget(buildFunctionPage());
    settingsLayout->addWidget(m_pageControl2);
    layout->addWidget(settings, 1);
    // Connected here, but FormCreate fills the list with signals blocked and calls ComboBox1Change
    // itself.
    connect(m_comboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    return page;
}

QWidget* TForm2::buildKeyboardPage() {
    auto* page = named(new QWidget, "TabSheet3");
    page->setProperty(kPageCaption, actionKindText(ActionKind::Keyboard));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(u8("Sekwencja klawiszy:"), page));
    // Read-only, so keys never edit the text directly; tokens are added only through
    // appendToSequence.
    m_edit3 = named(new KeyCaptureEdit(page), "Edit3");
    m_edit3->setReadOnly(true);
    // The filter clears m_heldKeys whenever this field gains focus, except when the focus returns
    // from a popup.
    m_edit3->installEventFilter(this);
    // A held key records one press per repeat and a single release.
    repeatOnlyKeyPresses();
    m_edit3->OnKeyDown = [this](const QKeyEvent& event) { Edit3KeyDown(event); };
    m_edit3->OnKeyUp = [this](const QKeyEvent& event) { Edit3KeyUp(event); };
    layout->addWidget(m_edit3);

    auto* toolBar = named(new QToolBar(page), "ToolBar1");
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->setIconSize(QSize(16, 16));
    m_toolButton1 = named(new QToolButton(toolBar), "ToolButton1");
    m_toolButton1->setText(u8("Usuń sekwencję"));
    m_toolButton1->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    m_toolButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolButton1->setAutoRaise(true);
    connect(m_toolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    m_toolButton2 = named(new QToolButton(toolBar), "ToolButton2");
    m_toolButton2->setText(u8("Wstaw klawisz specjalny"));
    m_toolButton2->setIcon(keyIcon(QColor(0x7A, 0x9C, 0xC8)));
    m_toolButton2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolButton2->setAutoRaise(true);
    m_popupMenu1 = named(new QMenu(this), "PopupMenu1");
    m_toolButton2->setMenu(m_popupMenu1);
    // A click on the main part of the button calls ToolButton2Click with no value; the arrow opens
    // the menu, which PopupMenu1Popup rebuilds each time it is about to show.
    m_toolButton2->setPopupMode(QToolButton::MenuButtonPopup);
    connect(m_popupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
    connect(m_toolButton2, &QToolButton::clicked, this, [this] { ToolButton2Click(std::nullopt); });
    toolBar->addWidget(m_toolButton1);
    toolBar->addWidget(m_toolButton2);
    layout->addWidget(toolBar);
    layout->addStretch(1);
    return page;
}

QWidget* TForm2::buildMousePage() {
    auto* page = named(new QWidget, "TabSheet6");
    page->setProperty(kPageCaption, actionKindText(ActionKind::Mouse));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(u8("Zdarzenie:"), page));
    m_comboBox4 = named(new QComboBox(page), "ComboBox4");
    for (const char* text : kMouseCommandTexts)
        m_comboBox4->addItem(u8(text));
    // The combo box is not editable, so setCurrentText selects this entry only if
    // kMouseCommandTexts contains exactly this text.
    m_comboBox4->setCurrentText(u8("Lewy przycisk myszy: kliknięcie"));
    layout->addWidget(m_comboBox4);
    layout->addWidget(new QLabel(u8("Opcja dodatkowa:"), page));
    // When checked, BuildParameter appends kDoubleMarker to the chosen mouse command.
    m_checkBox9 = named(
        new QCheckBox(
            u8("Wykonaj zdarzenie dwukrotnie (nie dotyczy naciśnięcia, ani puszczenia przycisku)"),
            page),
        "CheckBox9");
    layout->addWidget(m_checkBox9);
    layout->addStretch(1);
    return page;
}

QWidget* TForm2::buildLaunchPage() {
    auto* page = named(new QWidget, "TabSheet4");
    page->setProperty(kPageCaption, actionKindText(ActionKind::Launch));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(u8("Ścieżka pliku:"), page));
    auto* pathLine = new QHBoxLayout;
    // The root of the system's disk, as the first place to look.
    m_edit4 = named(new QLineEdit(QStringLiteral("/"), page), "Edit4");
    auto* browse = named(new QToolButton(page), "SpeedButton1");
    browse->setText(QStringLiteral("..."));
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setAutoRaise(true);
    connect(browse, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    pathLine->addWidget(m_edit4, 1);
    pathLine->addWidget(browse);
    layout->addLayout(pathLine);
    layout->addWidget(new QLabel(u8("Parametry uruchomienia:"), page));
    // BuildParameter adds kLaunchSeparator and these parameters after the path only when this
    // field is not empty.
    m_edit5 = named(new QLineEdit(page), "Edit5");
    layout->addWidget(m_edit5);
    layout->addStretch(1);
    return page;
}

QWidget* TForm2::buildSwitchPage() {
    auto* page = named(new QWidget, "TabSheet5");
    page->setProperty(kPageCaption, actionKindText(ActionKind::SwitchChange));
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(u8("Przełącznik:"), page), 0, 0);
    m_comboBox2 = named(new QComboBox(page), "ComboBox2");
    for (const char* target : kSwitchTargets)
        m_comboBox2->addItem(u8(target));
    m_comboBox2->setCurrentText(u8("Wszystkie"));
    layout->addWidget(m_comboBox2, 1, 0);
    layout->addWidget(new QLabel(u8("Nowy stan:"), page), 0, 1);
    // BuildParameter maps these three buttons, in this order, to kSwitchModes entries 0, 1 and 2;
    // the third button is checked by default.
    m_radioButton1 = named(new QRadioButton(u8("Ustawiony"), page), "RadioButton1");
    m_radioButton2 = named(new QRadioButton(u8("Nie ustawiony"), page), "RadioButton2");
    m_radioButton3 = named(new QRadioButton(u8("Zmieniony na przeciwny"), page), "RadioButton3");
    m_radioButton3->setChecked(true);
    layout->addWidget(m_radioButton1, 1, 1);
    layout->addWidget(m_radioButton2, 2, 1);
    layout->addWidget(m_radioButton3, 3, 1);
    layout->setRowStretch(4, 1);
    return page;
}

QWidget* TForm2::buildFunctionPage() {
    auto* page = named(new QWidget, "TabSheet7");
    page->setProperty(kPageCaption, actionKindText(ActionKind::Function));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(u8("Wybór funkcji systemu:"), page));
    m_comboBox3 = named(new QComboBox(page), "ComboBox3");
    QStringList names;
    for (const char* name : kFunctionNames)
        names << u8(name);
    // Sorted into the same locale order as the action list; the default below takes effect only if
    // that name is in kFunctionNames.
    m_comboBox3->addItems(sortedTexts(names));
    m_comboBox3->setCurrentText(u8("Zamknięcie programu"));
    layout->addWidget(m_comboBox3);
    layout->addWidget(note("Większość funkcji systemowych może być uruchomiona z poziomu "
                           "interfejsu graficznego systemu, a umieszczone tutaj mogą zostać "
                           "użyte do ich szybkiego wywołania.",
                           page));
    layout->addStretch(1);
    return page;
}

QWidget* TForm2::buildPage3() {
    auto* page = named(new QWidget, "TabSheet8");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(boldHeading("Wybór nazwy dla zdarzenia", page));

    auto* group = new QGroupBox(u8(" Wybór nazwy "), page);
    auto* groupLayout = new QGridLayout(group);
    m_checkBox18 = named(new QCheckBox(u8("Określ nazwę dla zdarzenia:"), group), "CheckBox18");
    connect(m_checkBox18, &QCheckBox::toggled, this, [this] { CheckBox18Click(); });
    // Stays disabled until CheckBox18 is checked, and Row ignores its text while the box is
    // unchecked.
    m_edit6 = named(new QLineEdit(group), "Edit6");
    m_edit6->setMaxLength(32767);
    m_edit6->setEnabled(false);
    setFieldColour(m_edit6, false);
    // Receives its picture in FormCreate, which finds it by this object name.
    auto* image = named(new QLabel(group), "Image1");
    image->setAlignment(Qt::AlignTop);
    groupLayout->addWidget(m_checkBox18, 0, 0, 1, 2);
    groupLayout->addWidget(m_edit6, 1, 0, 1, 2);
    groupLayout->addWidget(image, 2, 0);
    groupLayout->addWidget(
        note("Jeśli do zdarzenia nie zostanie przypisana nazwa, na ekranie będzie wypisywana "
             "nazwa użytego przycisku na pilocie. Jeśli z przyciskiem będzie powiązanych wiele "
             "zdarzeń, na ekranie będzie pojawiała się nazwa ostatniej z wykonanych. Zdarzenia "
             "są wykonywane od góry listy do dołu, o ile spełniony jest warunek, zdefiniowany "
             "za pomocą przełączników.",
             group),
        2, 1);
    groupLayout->setColumnStretch(1, 1);
    layout->addWidget(group);

    // Rich text, so the button name is shown in bold and the escaped quotes and ">" display
    // literally.
    auto* finish = new QLabel(
        u8("Naciśnij przycisk <b>&quot;Dalej &gt;&quot;</b>, aby zakończyć definiowanie zdarzenia"),
        page);
    finish->setTextFormat(Qt::RichText);
    layout->addWidget(finish);
    layout->addStretch(1);
    return page;
}

void TForm2::FormCreate() {
    if (auto* image = findChild<QLabel*>(QStringLiteral("Image1")))
        image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    // The wizard always opens on the button page, with "< Wstecz" disabled and "Dalej >" as the
    // default button.
    showPage(m_tabSheet1);

    QStringList captions;
    for (int i = 0; i < m_pageControl2->count(); ++i)
        captions << m_pageControl2->widget(i)->property(kPageCaption).toString();
    // Blocks signals while items are added, because adding the first item changes the current
    // index and would otherwise call ComboBox1Change partway through filling.
    const QSignalBlocker quiet(m_comboBox1);
    // Adds the captions in sorted order, and for each one looks up the page that carries it and
    // stores that page's stack index as the item's data. For example, if the launch caption sorts
    // first, item 0 is the launch caption with data 2.
    for (const QString& caption : sortedTexts(captions)) {
        for (int i = 0; i < m_pageControl2->count(); ++i) {
            if (m_pageControl2->widget(i)->property(kPageCaption).toString() == caption)
                m_comboBox1->addItem(caption, i);
        }
    }
    m_comboBox1->setCurrentIndex(0);
    ComboBox1Change();
    // The starting value for plain clicks on ToolButton2: the first click negates it to -13 and
    // inserts the release token for code 13, and the next click inserts the press token.
    m_lastSpecialKey = 13;
}

void TForm2::showPage(QWidget* page) {
    m_pageControl1->setCurrentWidget(page);
}

// Moves forward one page. Leaving the first page enables "< Wstecz" and turns off the default
// button so Enter reaches the key field; the last page accepts the dialog without checking any
// further fields.
void TForm2::Button1Click() {
    QWidget* page = m_pageControl1->currentWidget();
    if (page == m_tabSheet1) {
        m_button3->setEnabled(true);
        showPage(m_tabSheet2);
        // Enter belongs to the key sequence on this page.
        m_button1->setDefault(false);
        m_comboBox1->setFocus();
    } else if (page == m_tabSheet2) {
        m_button3->setEnabled(true);
        showPage(m_tabSheet8);
        m_button1->setDefault(true);
    } else {
        accept();
    }
}

// Moves back one page, restoring the default-button state that the target page had when it was
// reached going forward; on the first page this does nothing.
void TForm2::Button3Click() {
    QWidget* page = m_pageControl1->currentWidget();
    if (page == m_tabSheet2) {
        m_button3->setEnabled(false);
        m_button1->setDefault(true);
        showPage(m_tabSheet1);
    } else if (page == m_tabSheet8) {
        m_button3->setEnabled(true);
        showPage(m_tabSheet2);
        m_button1->setDefault(false);
        m_comboBox1->setFocus();
    }
}

// Setting the texts emits textChanged, which runs Edit2Change and may enable "Dalej >".
void TForm2::CaptureEvent(const QString& device, const QString& button) {
    m_edit1->setText(device);
    m_edit2->setText(button);
}

void TForm2::Edit2Change() {
    // Both fields need text; an empty device or an empty button keeps the wizard on the first
    // page.
    m_button1->setEnabled(!m_edit1->text().isEmpty() && !m_edit2->text().isEmpty());
}

// The fields only display values, so focus moves on at once: to "Dalej >" if it is enabled,
// otherwise to "Anuluj".
void TForm2::Edit1Enter() {
    if (m_button1->isEnabled())
        m_button1->setFocus();
    else
        m_button2->setFocus();
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_edit1 || watched == m_edit2) && event->type() == QEvent::FocusIn)
        Edit1Enter();
    // Keys held from before the field had the focus are not the field's; a menu opened
    // from the field and closed again takes nothing away.
    if (watched == m_edit3 && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        m_heldKeys.clear();
    // Only observes events; every event still reaches the base filter and its watched widget.
    return QDialog::eventFilter(watched, event);
}

// Unchecking a box changes nothing. Checking one unchecks its partner in the same pair, and that
// partner's own toggled call then returns here at once because it is now unchecked.
void TForm2::CheckBox1Click(QCheckBox* box) {
    if (!box->isChecked())
        return;
    for (const SwitchBoxes& pair : m_switches) {
        if (box == pair.aktywny)
            pair.nieaktywny->setChecked(false);
        else if (box == pair.nieaktywny)
            pair.aktywny->setChecked(false);
    }
}

void TForm2::ComboBox1Change() {
    // currentData is invalid only when no item is selected, such as index -1 in an empty list; in
    // that case the shown settings page stays as it was.
    const QVariant page = m_comboBox1->currentData();
    if (page.isValid())
        m_pageControl2->setCurrentIndex(page.toInt());
}

void TForm2::appendToSequence(const QString& token) {
    m_edit3->setText(m_edit3->text() + token);
    // Moves the cursor to the end without selecting anything, so the newest token stays in view.
    m_edit3->end(false);
}

void TForm2::Edit3KeyDown(const QKeyEvent& event) {
    // Tab and Backtab are never recorded in the sequence.
    if (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab)
        return;
    // A key for which virtualKeyForEvent gives no code is ignored. Otherwise the code is
    // remembered as pressed, so that its later release can be matched, and a press token is
    // appended.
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
    // Clears the sequence and gives the field focus again; that focus-in also empties m_heldKeys.
    m_edit3->clear();
    m_edit3->setFocus();
}

void TForm2::PopupMenu1Popup() {
    // The menu is rebuilt from KeyNames on every opening.
    m_popupMenu1->clear();
    // The group menus of the last opening go with their items.
    for (QMenu* old : m_popupMenu1->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        delete old;
    // The group submenus are each inserted before the menu's current first action, so each new
    // group goes to the very top. Groups therefore appear above this separator in reverse order of
    // first appearance (group "Y" seen after "X" ends up above it), and keys without a group
    // follow below the separator.
    m_popupMenu1->addSeparator();

    const QIcon groupIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon groupKeyIcon = keyIcon(QColor(0xC8, 0xD4, 0xE4));
    const QIcon topKeyIcon = keyIcon(QColor(0xF3, 0xC5, 0x6D));
    for (const TKeyAndName& key : KeyNames) {
        QMenu* parent = m_popupMenu1;
        const QString group = u8(key.Group);
        if (!group.isEmpty()) {
            parent = nullptr;
            // Looks for an existing group submenu with the same caption, ignoring ampersands and
            // case, before creating a new one.
            for (QAction* action : m_popupMenu1->actions()) {
                if (action->menu() && sameMenuCaption(action->text(), group)) {
                    parent = action->menu();
                    break;
                }
            }
            if (!parent) {
                parent = new QMenu(group, m_popupMenu1);
                parent->setIcon(groupIcon);
                m_popupMenu1->insertMenu(m_popupMenu1->actions().value(0), parent);
            }
        }
        if (key.isSeparator()) {
            parent->addSeparator();
            continue;
        }
        // Each key becomes a submenu with a press action and a release action; the release action
        // passes the code negated so that ToolButton2Click can tell the two apart.
        QMenu* item = parent->addMenu(group.isEmpty() ? topKeyIcon : groupKeyIcon, u8(key.Name));
        const int code = key.Code;
        connect(item->addAction(u8("Naciśnięcie")), &QAction::triggered, this,
                [this, code] { ToolButton2Click(code); });
        connect(item->addAction(u8("Puszczenie")), &QAction::triggered, this,
                [this, code] { ToolButton2Click(-code); });
    }
}

void TForm2::ToolButton2Click(std::optional<int> value) {
    // A menu choice is stored with its sign, and a plain click inverts the stored value. For
    // example, choosing the press of code c stores c; the next plain click inserts the release of
    // c, and the click after that inserts its press. Codes are cast to 8 bits, so they are
    // expected to fit within 0–255.
    m_lastSpecialKey = value ? *value : -m_lastSpecialKey;
    if (m_lastSpecialKey >= 0)
        appendToSequence(keyTokenText(static_cast<std::uint8_t>(m_lastSpecialKey), true));
    else
        appendToSequence(keyTokenText(static_cast<std::uint8_t>(-m_lastSpecialKey), false));
}

void TForm2::SpeedButton1Click() {
    const QFileInfo current(m_edit4->text());
    // Starts browsing in the typed folder, or in the folder that holds the typed file:
    // "/usr/bin/vlc" gives "/usr/bin". If that folder does not exist, InitialDir keeps its
    // previous value.
    const QString folder = current.isDir() ? current.filePath() : current.path();
    if (QFileInfo(folder).isDir())
        m_openDialog1.InitialDir = folder;
    if (m_openDialog1.Execute(this))
        m_edit4->setText(QDir::toNativeSeparators(m_openDialog1.FileName));
}

void TForm2::CheckBox18Click() {
    const bool on = m_checkBox18->isChecked();
    // Enables the name field only while the box is checked, and colours it to match.
    m_edit6->setEnabled(on);
    setFieldColour(m_edit6, on);
}

QString TForm2::BuildParameter() const {
    // The action kind is chosen by comparing the visible caption with each kind's text; anything
    // unmatched falls through to the function page's selection. For example, Launch with path
    // "/usr/bin/vlc" and no parameters gives just "/usr/bin/vlc".
    const QString kind = m_comboBox1->currentText();
    if (kind == actionKindText(ActionKind::Keyboard))
        return m_edit3->text();
    if (kind == actionKindText(ActionKind::Mouse))
        return m_comboBox4->currentText() +
               (m_checkBox9->isChecked() ? u8(kDoubleMarker) : QString());
    if (kind == actionKindText(ActionKind::Launch)) {
        if (m_edit5->text().isEmpty())
            return m_edit4->text();
        return m_edit4->text() + u8(kLaunchSeparator) + m_edit5->text();
    }
    if (kind == actionKindText(ActionKind::SwitchChange)) {
        const char* mode = m_radioButton1->isChecked()   ? kSwitchModes[0]
                           : m_radioButton2->isChecked() ? kSwitchModes[1]
                                                         : kSwitchModes[2];
        return m_comboBox2->currentText() + u' ' + u8(mode);
    }
    return m_comboBox3->currentText();
}

QString TForm2::SwitchCondition() const {
    QString condition;
    for (int i = 0; i < 8; ++i) {
        const SwitchBoxes& pair = m_switches[static_cast<std::size_t>(i)];
        // Concatenates, in order from A to H, whatever SwitchConditionLetter returns for each
        // pair's two check states together with that switch's lower-case and upper-case letters.
        condition += SwitchConditionLetter(pair.aktywny->isChecked(), pair.nieaktywny->isChecked(),
                                           QString(), QChar(u'a' + i), QChar(u'A' + i));
    }
    return condition;
}

EventRow TForm2::Row() const {
    EventRow row;
    row.texts[EventRow::Id] = m_edit1->text();
    row.texts[EventRow::Switches] = SwitchCondition();
    row.texts[EventRow::Button] = m_edit2->text();
    row.texts[EventRow::Action] = m_comboBox1->currentText();
    row.texts[EventRow::Parameter] = BuildParameter();
    // The name stays empty whenever CheckBox18 is unchecked, even if Edit6 still holds text from
    // earlier.
    row.texts[EventRow::Name] = m_checkBox18->isChecked() ? m_edit6->text() : QString();
    return row;
}

} // namespace telvorin
