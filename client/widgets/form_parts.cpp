/*
 * Builds the pieces shared by the client's dialogs: a coloured title strip, a fixed-size centred
 * frame, and plain or bold labels. Every label is created with the given parent, which owns and
 * deletes it.
 */
#include "form_parts.h"

#include <QDialog>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace telvorin {

QLabel* makeFormHeader(QDialog* form, const QString& title) {
    auto* header = new QLabel(title, form);
    header->setObjectName(QStringLiteral("Header"));
    header->setFixedHeight(37);
    header->setContentsMargins(12, 0, 12, 0);
    // The palette's Window colour paints the strip only because auto-fill is on; without it the
    // label stays transparent.
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, QColor(245, 185, 91));
    palette.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(palette);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    font.setBold(true);
    font.setItalic(true);
    header->setFont(font);
    return header;
}

void setUpFixedForm(QDialog* form, int width, int height) {
    form->setWindowTitle(QStringLiteral(" Telvorin"));
    // Never smaller than the contents, whatever fonts the desktop uses.
    form->setFixedSize(QSize(width, height).expandedTo(form->sizeHint()));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - form->rect().center());
}

QLabel* makeNote(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* makeBoldHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace telvorin
