#include "configurator_form.h"

#include "configurator/port_field.h"
#include "platform/defaults.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

namespace telvorin {
namespace {

const QColor kBandColour(248, 210, 124);

template <typename Widget> Widget* place(QWidget* parent, const char* name, QRect geometry) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

QLabel* placeLabel(QWidget* parent, const char* name, QPoint position, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(position);
    label->adjustSize();
    return label;
}

// The captions were laid out for MS Sans Serif; a wider substitute is narrowed until the
// caption fits the room it has.
void narrowToFit(QWidget* widget, int width) {
    QFont font = widget->font();
    for (int stretch = 95; stretch >= 75 && widget->sizeHint().width() > width; stretch -= 5) {
        font.setStretch(stretch);
        widget->setFont(font);
    }
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->adjustSize();
}

void setFill(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

} // namespace

TForm1::TForm1(ServerAutostart autostart, QWidget* parent)
    : QDialog(parent), m_autostart(std::move(autostart)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral(" Telvorin - konfiguracja serwera"));
    // A title bar with only the close button. Not a tool window: without an owner on a
    // Linux desktop it would get no task bar entry and could be lost behind others.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(300, 148);
    setFill(this, QPalette::Window, palette().color(QPalette::Button));
    setAutoFillBackground(true);
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);

    // Created first so that it lies under the buttons.
    m_Shape1 = place<QWidget>(this, "Shape1", QRect(0, height() - 44, width(), 44));
    setFill(m_Shape1, QPalette::Window, kBandColour);
    m_Shape1->setAutoFillBackground(true);

    m_CheckBox1 = place<QCheckBox>(this, "CheckBox1", QRect(12, 8, 281, 17));
    m_CheckBox1->setText(QStringLiteral("Automatycznie uruchom po zalogowaniu użytkownika"));
    m_Label1 = placeLabel(this, "Label1", QPoint(36, 44), QStringLiteral("Port sieciowy usługi:"));
    m_Edit1 = place<QLineEdit>(this, "Edit1", QRect(160, 40, 121, 21));
    m_Edit1->setMaxLength(5);
    m_Edit1->setText(QString::number(m_portTag));
    m_Label2 = placeLabel(this, "Label2", QPoint(36, 72), QStringLiteral("Hasło dla połączenia:"));
    m_Edit2 = place<QLineEdit>(this, "Edit2", QRect(160, 68, 121, 19));
    m_Edit2->setMaxLength(63);
    m_Edit2->setEchoMode(QLineEdit::Password);
    m_Edit2->setText(defaultPassword());
    m_Button2 = place<QPushButton>(this, "Button2", QRect(122, 114, 75, 25));
    m_Button2->setText(QStringLiteral("Anuluj"));
    m_Button1 = place<QPushButton>(this, "Button1", QRect(206, 114, 75, 25));
    m_Button1->setText(QStringLiteral("OK"));
    m_Button1->setDefault(true);

    narrowToFit(m_CheckBox1, m_CheckBox1->width());
    for (QLabel* label : {m_Label1, m_Label2})
        narrowToFit(label, m_Edit1->x() - label->x() - 4);

    setTabOrder(m_Button1, m_Button2);
    setTabOrder(m_Button2, m_CheckBox1);
    setTabOrder(m_CheckBox1, m_Edit1);
    setTabOrder(m_Edit1, m_Edit2);
    m_Button1->setFocus();

    connect(m_CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
    connect(m_Edit1, &QLineEdit::textChanged, this, &TForm1::Edit1Change);
    connect(m_Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(m_Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

    CheckBox1Click(); // the edits start disabled and grey
    FormCreate();

    if (const QScreen* display = screen())
        move(display->availableGeometry().center() - rect().center());
}

void TForm1::FormCreate() {
    m_CheckBox1->setChecked(false);
    const auto settings = m_autostart.read();
    if (!settings)
        return;
    m_CheckBox1->setChecked(true);
    if (settings->port) {
        m_portTag = readWholeNumber(*settings->port).value_or(m_portTag);
        showPort(QString::number(m_portTag));
    }
    if (settings->password)
        m_Edit2->setText(*settings->password);
}

void TForm1::CheckBox1Click() {
    const bool on = m_CheckBox1->isChecked();
    const QColor colour = palette().color(on ? QPalette::Base : QPalette::Button);
    for (QLineEdit* edit : {m_Edit1, m_Edit2}) {
        edit->setEnabled(on);
        setFill(edit, QPalette::Base, colour);
    }
}

void TForm1::Edit1Change() {
    showPort(m_Edit1->text());
}

void TForm1::showPort(const QString& text) {
    const PortField field = correctPortField(text, m_portTag);
    m_portTag = field.tag;
    if (m_Edit1->text() != field.text) {
        // The field's rules already ran on this text; no second round.
        const QSignalBlocker blocker(m_Edit1);
        m_Edit1->setText(field.text);
    }
    if (field.caretToEnd)
        m_Edit1->setCursorPosition(field.text.size());
}

void TForm1::Button1Click() {
    // Failures are not reported: the dialog ends as if the entry had been written.
    if (m_CheckBox1->isChecked())
        m_autostart.write(m_Edit1->text(), m_Edit2->text());
    else
        m_autostart.remove();
    accept();
}

void TForm1::Button2Click() {
    reject();
}

} // namespace telvorin
