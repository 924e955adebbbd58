#include "options_dialog.h"

#include "client/core/main_window.h"
#include "client/trayicon/tray_icon.h"
#include "form_header.h"
#include "platform/defaults.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace telvorin {
namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

template <typename Widget> Widget* named(Widget* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

QLabel* note(const char* text, QWidget* parent) {
    auto* label = new QLabel(u8(text), parent);
    label->setWordWrap(true);
    return label;
}

// The name fields of switches A to H, set name first: the numbers of the form's fields.
constexpr int kNameFields[8][2] = {{4, 5},   {7, 6},   {9, 8},   {11, 10},
                                   {13, 12}, {15, 14}, {17, 16}, {19, 18}};

constexpr int kMinPort = 1;
constexpr int kMaxPort = 65535;

} // namespace

TForm3::TForm3(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Form3"));
    setModal(true);

    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 8);
    whole->addWidget(makeFormHeader(this, u8("Opcje programu")));

    m_pageControl1 = named(new QTabWidget(this), QStringLiteral("PageControl1"));
    m_pageControl1->addTab(buildGeneralPage(), u8("Ustawienia ogólne"));
    m_pageControl1->addTab(buildNetworkPage(), u8("Połączenie sieciowe"));
    m_pageControl1->addTab(buildNamesPage(), u8("Nazwy przełączników"));
    auto* pages = new QHBoxLayout;
    pages->setContentsMargins(8, 0, 8, 0);
    pages->addWidget(m_pageControl1);
    whole->addLayout(pages, 1);

    auto* button1 = named(new QPushButton(u8("OK"), this), QStringLiteral("Button1"));
    auto* button2 = named(new QPushButton(u8("Anuluj"), this), QStringLiteral("Button2"));
    auto* button3 =
        named(new QPushButton(u8("Ustawienia domyślne"), this), QStringLiteral("Button3"));
    for (QPushButton* button : {button1, button2, button3})
        button->setAutoDefault(false);
    button1->setDefault(true);
    connect(button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addWidget(button3);
    buttons->addStretch(1);
    buttons->addWidget(button1);
    buttons->addWidget(button2);
    whole->addLayout(buttons);

    setUpFixedForm(this, 504, 350);
}

QWidget* TForm3::buildGeneralPage() {
    auto* page = named(new QWidget, QStringLiteral("TabSheet1"));
    auto* layout = new QVBoxLayout(page);
    const auto box = [page, layout](int number, const char* caption) {
        auto* check =
            named(new QCheckBox(u8(caption), page), QStringLiteral("CheckBox%1").arg(number));
        layout->addWidget(check);
        return check;
    };
    m_checkBox3 = box(3, "Pokazuj wyskakujące chmurki podpowiedzi w obszarze powiadomień");
    m_checkBox1 = box(1, "Automatycznie uruchom po zalogowaniu użytkownika");
    m_checkBox2 = box(2, "Automatycznie połącz z serwerem zdalnego sterowania");
    m_checkBox4 = box(4, "Pokazuj na ekranie informacje o zdarzeniach (OSD)");
    layout->addStretch(1);
    return page;
}

QWidget* TForm3::buildNetworkPage() {
    auto* page = named(new QWidget, QStringLiteral("TabSheet2"));
    auto* layout = new QGridLayout(page);
    m_edit1 = named(new QLineEdit(u8("localhost"), page), QStringLiteral("Edit1"));
    m_edit1->setMaxLength(255);
    m_edit2 = named(new QLineEdit(page), QStringLiteral("Edit2"));
    m_edit2->setMaxLength(5);
    m_edit2->setFixedWidth(m_edit2->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    m_edit3 = named(new QLineEdit(page), QStringLiteral("Edit3"));
    m_edit3->setMaxLength(63);
    m_edit3->setEchoMode(QLineEdit::Password);
    layout->addWidget(new QLabel(u8("Adres serwera zdalnego sterowania:"), page), 0, 0);
    layout->addWidget(new QLabel(u8("Numer portu:"), page), 0, 1);
    layout->addWidget(m_edit1, 1, 0);
    layout->addWidget(m_edit2, 1, 1);
    layout->addWidget(new QLabel(u8("Hasło serwera zdalnego sterowania:"), page), 2, 0);
    layout->addWidget(m_edit3, 3, 0);
    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line, 4, 0, 1, 2);
    layout->addWidget(
        note("Serwerem zdalnego sterowania musi być komputer, do którego podłączony jest "
             "odbiornik pilota zdalnego sterowania. Należy na nim zainstalować aplikację "
             "serwera, dostępną z instalatora. Do jednego serwera może być połączonych wiele "
             "komputerów, dzięki czemu można nimi sterować za pomocą jednego pilota, "
             "odpowiednio skonfigurowanego.",
             page),
        5, 0, 1, 2);
    layout->addWidget(note("Jeśli sterowanie odbywa się w ramach pojedynczego komputera, na nim "
                           "również musi być zainstalowana aplikacja serwera. Ustawienia "
                           "domyślne są dobrane do takiej konfiguracji.",
                           page),
                      6, 0, 1, 2);
    layout->setRowStretch(7, 1);
    // The design value, checked like any other.
    connect(m_edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    m_edit2->setText(QStringLiteral("10000"));
    return page;
}

QWidget* TForm3::buildNamesPage() {
    auto* page = named(new QWidget, QStringLiteral("TabSheet3"));
    auto* layout = new QGridLayout(page);
    layout->setVerticalSpacing(2);
    auto* setHeading = new QLabel(u8("Aktywny:"), page);
    auto* resetHeading = new QLabel(u8("Nie aktywny:"), page);
    for (QLabel* heading : {setHeading, resetHeading}) {
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
    }
    layout->addWidget(setHeading, 0, 0);
    layout->addWidget(resetHeading, 0, 2);
    QWidget* previous = nullptr;
    for (int i = 0; i < 8; ++i) {
        const QString label = u8("Przełącznik ") + QChar(u'A' + i);
        auto* set = named(new QLineEdit(QString(QChar(u'A' + i)), page),
                          QStringLiteral("Edit%1").arg(kNameFields[i][0]));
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
        if (previous)
            setTabOrder(previous, set);
        setTabOrder(set, reset);
        previous = reset;
    }
    layout->setRowStretch(9, 1);
    return page;
}

void TForm3::showEvent(QShowEvent* event) {
    m_pageControl1->setCurrentIndex(0);
    QDialog::showEvent(event);
}

void TForm3::Fill(const TConfig& config, bool autorun) {
    m_checkBox3->setChecked(config.BalloonHints);
    m_checkBox1->setChecked(autorun);
    m_checkBox2->setChecked(config.AutoConnect);
    m_checkBox4->setChecked(config.ShowOsd);
    m_edit1->setText(config.Address);
    m_edit3->setText(config.Password);
    m_portTag = config.Port;
    m_edit2->setText(QString::number(config.Port));
    for (std::size_t i = 0; i < 8; ++i) {
        m_setNames[i]->setText(config.switchNames[i].set);
        m_resetNames[i]->setText(config.switchNames[i].reset);
    }
}

bool TForm3::Autorun() const {
    return m_checkBox1->isChecked();
}

void TForm3::ReadInto(TConfig& config) const {
    config.BalloonHints = m_checkBox3->isChecked();
    config.AutoConnect = m_checkBox2->isChecked();
    config.ShowOsd = m_checkBox4->isChecked();
    config.Address = m_edit1->text();
    config.Password = m_edit3->text();
    config.Port = static_cast<std::uint16_t>(m_portTag);
    for (std::size_t i = 0; i < 8; ++i) {
        config.switchNames[i].set = m_setNames[i]->text();
        config.switchNames[i].reset = m_resetNames[i]->text();
    }
}

void TForm3::Edit2Change() {
    const QString text = m_edit2->text();
    if (text.isEmpty()) {
        m_edit2->setText(QStringLiteral("1")); // checked again through its own change
        return;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok)
        m_portTag = value;
    m_portTag = std::clamp(m_portTag, kMinPort, kMaxPort);
    const QString number = QString::number(m_portTag);
    const bool rewritten = text != number;
    if (rewritten)
        m_edit2->setText(number);
    if (m_edit2->text().size() < 2 || rewritten)
        m_edit2->setCursorPosition(static_cast<int>(m_edit2->text().size()));
}

void TForm3::Button3Click() {
    for (QCheckBox* box : {m_checkBox1, m_checkBox2, m_checkBox3, m_checkBox4})
        box->setChecked(true);
    m_edit1->setText(u8("localhost"));
    // The administrator's default for this machine, not a password built into the program.
    m_edit3->setText(defaultPassword());
    m_portTag = 10000;
    m_edit2->setText(QStringLiteral("10000"));
    for (std::size_t i = 0; i < 8; ++i) {
        m_setNames[i]->setText(QString(QChar(u'A' + static_cast<int>(i))));
        m_resetNames[i]->clear();
    }
}

void ApplyOptions(const TForm3& dialog, TForm1& form) {
    TConfig& config = form.engine().config();
    TConfig chosen = config;
    dialog.ReadInto(chosen);
    config.BalloonHints = chosen.BalloonHints;
    form.TrayIcon1().SetAutoBalloon(chosen.BalloonHints);
    SetAutorun(dialog.Autorun(), QCoreApplication::applicationFilePath());
    config = chosen;
    form.SetUnattended(false);
    if (const TCPThread* thread = form.ConnectionThread()) {
        if (thread->Host() != config.Address || thread->Port() != config.Port ||
            thread->Password() != config.Password)
            form.Connect(false);
    }
}

void ShowOptionsDialog(TForm1& form) {
    const auto dialog = std::make_unique<TForm3>(&form);
    try {
        dialog->Fill(form.engine().config(), IsAutorunEnabled());
        if (dialog->exec() == QDialog::Accepted)
            ApplyOptions(*dialog, form);
    } catch (...) {
        // Whatever was applied stays; the dialog goes in any case.
    }
}

} // namespace telvorin
