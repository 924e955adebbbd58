/*
 * Builds and runs the options dialog: three tab pages for general settings, the network connection
 * and switch names, filled from a TConfig and read back into one. ShowOptionsDialog fills it from
 * the session's config and the autorun state and runs it modally. On OK, ApplyOptions overlays the
 * dialog's fields on a copy of the session's config, sets the tray's balloons and autorun, then
 * hands the result to the session. The port's accepted value lives apart from its text in
 * m_portTag, which Edit2Change updates on each edit and ReadInto stores. Button3Click refills the
 * fields with defaults without applying them.
 */
#include "options_dialog.h"

#include "client/trayicon/tray_icon.h"
#include "form_parts.h"
#include "main_window.h"
#include "platform/defaults.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

namespace telvorin::velmar {
namespace {

// The name fields of switches A to H, set name first: the numbers of the form's fields.
constexpr int kNameFields[8][2] = {{4, 5},   {7, 6},   {9, 8},   {11, 10},
                                   {13, 12}, {15, 14}, {17, 16}, {19, 18}};

} // namespace

// All pages are built before the design Fill below, which writes into their fields.
TForm3::TForm3(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Form3"));
    setModal(true);

    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 8);
    whole->addWidget(makeFormHeader(this, tr("Opcje programu")));

    m_pages = named(new QTabWidget(this), QStringLiteral("PageControl1"));
    m_pages->addTab(buildGeneralPage(), tr("Ustawienia ogólne"));
    m_pages->addTab(buildNetworkPage(), tr("Połączenie sieciowe"));
    m_pages->addTab(buildNamesPage(), tr("Nazwy przełączników"));
    auto* pages = new QHBoxLayout;
    pages->setContentsMargins(8, 0, 8, 0);
    pages->addWidget(m_pages);
    whole->addLayout(pages, 1);

    auto* button1 = named(new QPushButton(tr("OK"), this), QStringLiteral("Button1"));
    auto* button2 = named(new QPushButton(tr("Anuluj"), this), QStringLiteral("Button2"));
    auto* button3 =
        named(new QPushButton(tr("Ustawienia domyślne"), this), QStringLiteral("Button3"));
    // No button takes Enter from focus; Enter goes to OK alone, as the default button.
    for (QPushButton* button : {button1, button2, button3})
        button->setAutoDefault(false);
    button1->setDefault(true);
    connect(button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(button2, &QPushButton::clicked, this, &QDialog::reject);
    // The defaults only refill the fields; nothing is applied until OK.
    connect(button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addWidget(button3);
    buttons->addStretch(1);
    buttons->addWidget(button1);
    buttons->addWidget(button2);
    whole->addLayout(buttons);

    // The design values, which filling overwrites: the address, the offered port and the
    // switches' letters, nothing checked.
    TConfig design;
    design.BalloonHints = design.AutoConnect = design.ShowOsd = false;
    design.Port = kOfferedPort;
    Fill(design, false);

    setUpFixedForm(this, 504, 350);
}

QWidget* TForm3::buildGeneralPage() {
    auto* page = named(new QWidget, QStringLiteral("TabSheet1"));
    auto* layout = new QVBoxLayout(page);
    const auto box = [page, layout](int number, const QString& caption) {
        auto* check = named(new QCheckBox(caption, page), QStringLiteral("CheckBox%1").arg(number));
        layout->addWidget(check);
        return check;
    };
    // The numbers in the boxes' names do not follow their order on the page; the balloon box,
    // number 3, comes first.
    m_balloonBox = box(3, tr("Pokazuj wyskakujące chmurki podpowiedzi w obszarze powiadomień"));
    m_autorunBox = box(1, tr("Automatycznie uruchom po zalogowaniu użytkownika"));
    m_autoConnectBox = box(2, tr("Automatycznie połącz z serwerem zdalnego sterowania"));
    m_osdBox = box(4, tr("Pokazuj na ekranie informacje o zdarzeniach (OSD)"));
    layout->addStretch(1);
    return page;
}

QWidget* TForm3::buildNetworkPage() {
    auto* page = named(new QWidget, QStringLiteral("TabSheet2"));
    auto* layout = new QGridLayout(page);
    m_addressField = named(new QLineEdit(page), QStringLiteral("Edit1"));
    // Caps on what can be typed: 255 characters for the address, 5 for the port and 63 for the
    // password.
    m_addressField->setMaxLength(255);
    m_portField = named(new QLineEdit(page), QStringLiteral("Edit2"));
    m_portField->setMaxLength(5);
    // Sized for six zeros plus 12 pixels of padding, a little more than the five digits allowed.
    m_portField->setFixedWidth(
        m_portField->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    m_passwordField = named(new QLineEdit(page), QStringLiteral("Edit3"));
    m_passwordField->setMaxLength(63);
    m_passwordField->setEchoMode(QLineEdit::Password);
    layout->addWidget(new QLabel(tr("Adres serwera zdalnego sterowania:"), page), 0, 0);
    layout->addWidget(new QLabel(tr("Numer portu:"), page), 0, 1);
    layout->addWidget(m_addressField, 1, 0);
    layout->addWidget(m_portField, 1, 1);
    layout->addWidget(new QLabel(tr("Hasło serwera zdalnego sterowania:"), page), 2, 0);
    layout->addWidget(m_passwordField, 3, 0);
    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line, 4, 0, 1, 2);
    layout->addWidget(
        makeNote(
            tr("Serwerem zdalnego sterowania musi być komputer, do którego podłączony jest "
               "odbiornik pilota zdalnego sterowania. Należy na nim zainstalować aplikację "
               "serwera, dostępną z instalatora. Do jednego serwera może być połączonych wiele "
               "komputerów, dzięki czemu można nimi sterować za pomocą jednego pilota, "
               "odpowiednio skonfigurowanego."),
            page),
        5, 0, 1, 2);
    layout->addWidget(
        makeNote(tr("Jeśli sterowanie odbywa się w ramach pojedynczego komputera, na nim "
                    "również musi być zainstalowana aplikacja serwera. Ustawienia "
                    "domyślne są dobrane do takiej konfiguracji."),
                 page),
        6, 0, 1, 2);
    layout->setRowStretch(7, 1);
    // Every text change goes through Edit2Change, which may rewrite the field.
    connect(m_portField, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    return page;
}

QWidget* TForm3::buildNamesPage() {
    auto* page = named(new QWidget, QStringLiteral("TabSheet3"));
    auto* layout = new QGridLayout(page);
    layout->setVerticalSpacing(2);
    auto* setHeading = new QLabel(tr("Aktywny:"), page);
    auto* resetHeading = new QLabel(tr("Nie aktywny:"), page);
    for (QLabel* heading : {setHeading, resetHeading}) {
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
    }
    layout->addWidget(setHeading, 0, 0);
    layout->addWidget(resetHeading, 0, 2);
    QWidget* previous = nullptr;
    // Eight rows, switches A to H. Each row's set field is named from kNameFields[i][0] and its
    // reset field from [i][1]; e.g. switch B gets Edit7 and Edit6.
    for (int i = 0; i < 8; ++i) {
        const QString label = tr("Przełącznik %1").arg(QChar(u'A' + i));
        auto* set = named(new QLineEdit(page), QStringLiteral("Edit%1").arg(kNameFields[i][0]));
        auto* reset = named(new QLineEdit(page), QStringLiteral("Edit%1").arg(kNameFields[i][1]));
        for (QLineEdit* field : {set, reset}) {
            field->setMaxLength(10);
            field->setToolTip(label);
        }
        m_setNames[static_cast<std::size_t>(i)] = set;
        m_resetNames[static_cast<std::size_t>(i)] = reset;
        layout->addWidget(set, i + 1, 0);
        layout->addWidget(new QLabel(label, page), i + 1, 1, Qt::AlignCenter);
        layout->addWidget(reset, i + 1, 2);
        // Tab goes from set to reset along a row, then on to the next row's set field.
        if (previous)
            setTabOrder(previous, set);
        setTabOrder(set, reset);
        previous = reset;
    }
    layout->setRowStretch(9, 1);
    return page;
}

void TForm3::showEvent(QShowEvent* event) {
    // Each showing starts on the general page.
    m_pages->setCurrentIndex(0);
    QDialog::showEvent(event);
}

void TForm3::Fill(const TConfig& config, bool autorun) {
    m_balloonBox->setChecked(config.BalloonHints);
    m_autorunBox->setChecked(autorun);
    m_autoConnectBox->setChecked(config.AutoConnect);
    m_osdBox->setChecked(config.ShowOsd);
    m_addressField->setText(config.Address);
    m_passwordField->setText(config.Password);
    // The tag is set before the text because setText fires Edit2Change, which checks the new text
    // against the tag.
    m_portTag = config.Port;
    m_portField->setText(QString::number(config.Port));
    for (std::size_t i = 0; i < 8; ++i) {
        m_setNames[i]->setText(config.switchNames[i].set);
        m_resetNames[i]->setText(config.switchNames[i].reset);
    }
}

bool TForm3::Autorun() const {
    return m_autorunBox->isChecked();
}

// Leaves the config's other members untouched, so ApplyOptions keeps the session's values for
// them. Autorun is not part of TConfig and is read through Autorun().
void TForm3::ReadInto(TConfig& config) const {
    config.BalloonHints = m_balloonBox->isChecked();
    config.AutoConnect = m_autoConnectBox->isChecked();
    config.ShowOsd = m_osdBox->isChecked();
    config.Address = m_addressField->text();
    config.Password = m_passwordField->text();
    // The port comes from the accepted value in m_portTag, not from the field's text, narrowed to
    // 16 bits.
    config.Port = static_cast<std::uint16_t>(m_portTag);
    for (std::size_t i = 0; i < 8; ++i) {
        config.switchNames[i].set = m_setNames[i]->text();
        config.switchNames[i].reset = m_resetNames[i]->text();
    }
}

void TForm3::Edit2Change() {
    // correctPortField works out, from the typed text and the last accepted value, the text to
    // show, the new accepted value and whether the caret goes to the end.
    const PortField field = correctPortField(m_portField->text(), m_portTag);
    m_portTag = field.tag;
    if (m_portField->text() != field.text) {
        // The field's rules already ran on this text; no second round.
        const QSignalBlocker blocker(m_portField);
        m_portField->setText(field.text);
    }
    if (field.caretToEnd)
        m_portField->setCursorPosition(static_cast<int>(field.text.size()));
}

void TForm3::Button3Click() {
    // Set up for a server on this machine started by dastrel, with the password the
    // administrator gives every user of it, not one built into the program.
    TConfig defaults;
    defaults.Port = kOfferedPort;
    defaults.Password = defaultPassword();
    // Autorun is checked by the defaults; the boolean options take TConfig's own defaults.
    Fill(defaults, true);
}

void ApplyOptions(const TForm3& dialog, ClientSession& session, TTrayIcon& trayIcon) {
    // Starts from the session's current config, so members the dialog has no field for keep their
    // values. Balloons and autorun take effect before the session applies the rest.
    TConfig chosen = session.config();
    dialog.ReadInto(chosen);
    trayIcon.SetAutoBalloon(chosen.BalloonHints);
    SetAutorun(dialog.Autorun(), QCoreApplication::applicationFilePath());
    session.applySettings(chosen);
}

void ShowOptionsDialog(TForm1& form) {
    // Owned here and deleted on return, also after an exception.
    const auto dialog = std::make_unique<TForm3>(&form);
    try {
        // Autorun comes from IsAutorunEnabled, not from the config.
        dialog->Fill(form.session().config(), IsAutorunEnabled());
        if (dialog->exec() == QDialog::Accepted)
            ApplyOptions(*dialog, form.session(), form.trayIcon());
    } catch (...) {
        // Whatever was applied stays; the dialog goes in any case.
    }
}

} // namespace telvorin::velmar
