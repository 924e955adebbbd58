/*
 * Builds the server's settings dialog at fixed positions and ties it to the autostart entry run at
 * logon. The constructor places the widgets, narrows the captions, sets the tab order and connects
 * the signals, and then FormCreate fills the fields from the entry when one exists. The check box
 * enables or greys out the port and password fields. Each change to the port text goes through
 * correctPortField, with m_portTag holding the last valid number. OK writes the entry or removes
 * it; Cancel only closes.
 */
#include "configurator_form.h"

#include "platform/defaults.h"
#include "platform/integer_text.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

namespace telvorin::dastrel {
namespace {

const QColor kBandColour(248, 210, 124);

// Creates a child at absolute coordinates; the parent owns it, and the object name identifies it.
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
    // The stretch steps through 95, 90, 85, 80 and 75 percent and stops as soon as the size hint
    // fits; at 75 it stays there even if the caption is still too wide.
    for (int stretch = 95; stretch >= 75 && widget->sizeHint().width() > width; stretch -= 5) {
        font.setStretch(stretch);
        widget->setFont(font);
    }
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->adjustSize();
}

void setFill(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    // The same colour goes into all three groups, so an inactive or disabled widget keeps it.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

} // namespace

TForm1::TForm1(ServerAutostart autostart, QWidget* parent)
    : QDialog(parent), m_autostart(std::move(autostart)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(tr(" Telvorin - konfiguracja serwera"));
    // A title bar with only the close button. Not a tool window: without an owner on a
    // Linux desktop it would get no task bar entry and could be lost behind others.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(300, 148);
    // The window is filled with the button face colour, as the band and the disabled fields are.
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
    m_band = place<QWidget>(this, "Shape1", QRect(0, height() - 44, width(), 44));
    setFill(m_band, QPalette::Window, kBandColour);
    m_band->setAutoFillBackground(true);

    m_autostartBox = place<QCheckBox>(this, "CheckBox1", QRect(12, 8, 281, 17));
    m_autostartBox->setText(tr("Automatycznie uruchom po zalogowaniu użytkownika"));
    m_portLabel = placeLabel(this, "Label1", QPoint(36, 44), tr("Port sieciowy usługi:"));
    m_portField = place<QLineEdit>(this, "Edit1", QRect(160, 40, 121, 21));
    // Five digits hold any port up to 65535.
    m_portField->setMaxLength(5);
    // The field starts with m_portTag's initial value; FormCreate may replace it.
    m_portField->setText(QString::number(m_portTag));
    m_passwordLabel = placeLabel(this, "Label2", QPoint(36, 72), tr("Hasło dla połączenia:"));
    m_passwordField = place<QLineEdit>(this, "Edit2", QRect(160, 68, 121, 19));
    m_passwordField->setMaxLength(63);
    m_passwordField->setEchoMode(QLineEdit::Password);
    m_passwordField->setText(defaultPassword());
    m_cancelButton = place<QPushButton>(this, "Button2", QRect(122, 114, 75, 25));
    m_cancelButton->setText(tr("Anuluj"));
    m_okButton = place<QPushButton>(this, "Button1", QRect(206, 114, 75, 25));
    m_okButton->setText(tr("OK"));
    m_okButton->setDefault(true);

    narrowToFit(m_autostartBox, m_autostartBox->width());
    // Each label gets the room from its own left edge to the field, less a 4-pixel gap: 160 − 36 −
    // 4 = 120 pixels.
    for (QLabel* label : {m_portLabel, m_passwordLabel})
        narrowToFit(label, m_portField->x() - label->x() - 4);

    // The tab order starts at OK, which also takes the first focus.
    setTabOrder(m_okButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_autostartBox);
    setTabOrder(m_autostartBox, m_portField);
    setTabOrder(m_portField, m_passwordField);
    m_okButton->setFocus();

    connect(m_autostartBox, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
    connect(m_portField, &QLineEdit::textChanged, this, &TForm1::Edit1Change);
    connect(m_okButton, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(m_cancelButton, &QPushButton::clicked, this, &TForm1::Button2Click);

    // The direct call applies the unchecked state. When FormCreate later checks the box, the
    // toggled signal runs this slot again and enables the fields.
    CheckBox1Click(); // the edits start disabled and grey
    FormCreate();

    if (const QScreen* display = screen())
        move(display->availableGeometry().center() - rect().center());
}

void TForm1::FormCreate() {
    // Without an entry the box stays off and the fields keep their defaults.
    m_autostartBox->setChecked(false);
    const auto settings = m_autostart.read();
    if (!settings)
        return;
    m_autostartBox->setChecked(true);
    if (settings->port) {
        // An unparsable port keeps the current tag; showPort then corrects the number as it would
        // typed text.
        m_portTag = parseInteger(*settings->port).value_or(m_portTag);
        showPort(QString::number(m_portTag));
    }
    // The default password stays when the entry has none.
    if (settings->password)
        m_passwordField->setText(*settings->password);
}

void TForm1::CheckBox1Click() {
    const bool on = m_autostartBox->isChecked();
    // Enabled fields get the input background and disabled ones the button face, which blends them
    // into the form.
    const QColor colour = palette().color(on ? QPalette::Base : QPalette::Button);
    for (QLineEdit* edit : {m_portField, m_passwordField}) {
        edit->setEnabled(on);
        setFill(edit, QPalette::Base, colour);
    }
}

void TForm1::Edit1Change() {
    showPort(m_portField->text());
}

void TForm1::showPort(const QString& text) {
    const PortField field = correctPortField(text, m_portTag);
    // The tag follows the corrected field even when the text itself does not change.
    m_portTag = field.tag;
    // Only text that differs is written back, so the caret stays where the user left it otherwise.
    if (m_portField->text() != field.text) {
        // The field's rules already ran on this text; no second round.
        const QSignalBlocker blocker(m_portField);
        m_portField->setText(field.text);
    }
    // The correction alone decides whether the caret moves to the end.
    if (field.caretToEnd)
        m_portField->setCursorPosition(field.text.size());
}

void TForm1::Button1Click() {
    // Failures are not reported: the dialog ends as if the entry had been written.
    if (m_autostartBox->isChecked())
        m_autostart.write(m_portField->text(), m_passwordField->text());
    else
        m_autostart.remove();
    accept();
}

void TForm1::Button2Click() {
    reject();
}

} // namespace telvorin::dastrel
