#include "application_chooser.h"

#include "platform/focus_tracker.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace telvorin::velmar {

ApplicationChooser::ApplicationChooser(FocusTracker* tracker, QWidget* parent) : QWidget(parent) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("ApplicationsField"));
    m_field->setPlaceholderText(tr("wszystkie; np. mpv, firefox-esr albo !kodi"));
    layout->addWidget(new QLabel(tr("Tylko w aplikacjach:"), this), 0, 0);
    layout->addWidget(m_field, 0, 1);

    const FocusSource source = tracker ? tracker->source() : FocusSource::None;
    const std::vector<OpenApplication> open =
        source == FocusSource::None ? std::vector<OpenApplication>{} : tracker->openApplications();
    if (!open.empty()) {
        m_openList = new QComboBox(this);
        m_openList->setObjectName(QStringLiteral("OpenApplicationsList"));
        m_openList->addItem(tr("Dodaj otwartą aplikację..."));
        for (const OpenApplication& application : open) {
            m_openList->addItem(tr("%1 (%2)").arg(application.id, application.title),
                                application.id);
        }
        connect(m_openList, &QComboBox::activated, this, &ApplicationChooser::pick);
        layout->addWidget(m_openList, 0, 2);
        return;
    }
    QString why;
    switch (source) {
    case FocusSource::None:
        why = tr("Ten pulpit nie podaje aktywnej aplikacji: zdarzenia ograniczone do aplikacji "
                 "nie będą wykonywane.");
        break;
    case FocusSource::GnomeExtension:
        why = tr("Włącz rozszerzenie GNOME Shell „Telvorin focus”, aby ograniczać zdarzenia do "
                 "aplikacji.");
        break;
    default:
        why = tr("Żadne okno nie jest otwarte.");
        break;
    }
    m_note = new QLabel(why, this);
    m_note->setObjectName(QStringLiteral("ApplicationsNote"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note, 1, 0, 1, 3);
}

QString ApplicationChooser::text() const {
    return m_field->text();
}

void ApplicationChooser::pick(int index) {
    const QString id = m_openList->itemData(index).toString();
    m_openList->setCurrentIndex(0);
    if (id.isEmpty())
        return;
    QString text = m_field->text().trimmed();
    if (!text.isEmpty() && !text.endsWith(u','))
        text += QStringLiteral(", ");
    else if (!text.isEmpty())
        text += u' ';
    m_field->setText(text + id);
}

} // namespace telvorin::velmar
