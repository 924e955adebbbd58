#pragma once

#include <QString>

class QDialog;
class QLabel;

namespace telvorin {

// The strip across the top of the client's dialogs, with the dialog's title in it.
QLabel* makeFormHeader(QDialog* form, const QString& title);

// Gives a dialog the client's frame: " Telvorin", fixed size, centred on the screen.
void setUpFixedForm(QDialog* form, int width, int height);

} // namespace telvorin
