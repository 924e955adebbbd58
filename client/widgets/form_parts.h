#pragma once

#include <QString>
#include <QWidget>

class QDialog;
class QLabel;

// What the client's dialogs are built of, so that they look and are found alike.
namespace telvorin {

// The strip across the top of the client's dialogs, with the dialog's title in it.
QLabel* makeFormHeader(QDialog* form, const QString& title);

// Gives a dialog the client's frame: " Telvorin", fixed size, centred on the screen.
void setUpFixedForm(QDialog* form, int width, int height);

// Controls carry the names of the system's own form descriptions, so tests find them.
template <typename Widget> Widget* named(Widget* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// A wrapped explanation, and a bold heading over a page.
QLabel* makeNote(const QString& text, QWidget* parent);
QLabel* makeBoldHeading(const QString& text, QWidget* parent);

} // namespace telvorin
