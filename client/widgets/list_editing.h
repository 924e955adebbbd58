#pragma once

#include "client/engine/client_session.h"
#include "client/engine/event_table.h"
#include "client/engine/switches.h"
#include "file_dialog.h"

#include <QObject>

namespace telvorin::velmar {

class TForm1;

// The hover tip of a row of the event list (none for no row): device and button, the
// switches the row waits for under their names, then the action. Lines end in a lone
// carriage return and every blank is a no-break space, so the tip breaks only there.
QString ListView1InfoTip(const EventRow* row, const SwitchNames& switchNames);

// The editing commands of the main window's tool bar: add through the wizard, delete,
// move, a new table, load and save under a name; and the row tip.
class TListEditing : public QObject {
    Q_OBJECT
public:
    // Binds itself to the window's tool buttons and list; lives as long as the window.
    explicit TListEditing(TForm1& form);

    void ToolButton1Click(); // "Dodaj zdarzenie"
    void ToolButton2Click(); // "Usuń zdarzenie"
    void ToolButton4Click(); // "Przesuń w górę"
    void ToolButton5Click(); // "Przesuń w dół"
    void ToolButton9Click(); // "Nowa konfiguracja"
    void ToolButton6Click(); // "Wczytaj konfigurację"
    void ToolButton7Click(); // "Zapisz konfigurację"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int selectedRow() const;
    void move(int direction);

    TForm1& m_form;
    ClientSession& m_session;
    TFileDialog m_loadDialog; // "OpenDialog1"
    TFileDialog m_saveDialog; // "SaveDialog1"
};

// Gives the main window its editors: the list commands and the options dialog.
void InstallEditors(TForm1& form);

} // namespace telvorin::velmar
