/*
 * Connects the main window's event-list tool buttons to edits of the session's event table, and
 * shows a tooltip describing the row under the mouse. TListEditing is parented to the form and
 * keeps its session. Adding runs the TForm2 wizard while the session hands captured events to it.
 * Deleting and clearing save the default event file at once. Loading and saving go through two
 * TFileDialog members whose settings persist from click to click. InstallEditors creates the
 * object and attaches the options dialog to the form.
 */
#include "list_editing.h"

#include "client/engine/action_codec.h"
#include "event_wizard.h"
#include "main_window.h"
#include "message_box.h"
#include "options_dialog.h"
#include "platform/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

#include <utility>

namespace telvorin::velmar {
namespace {

const QChar kNoBreakSpace(0x00A0);
const QChar kReturn(u'\r');

} // namespace

// Builds lines separated by carriage returns: the row's id and button, then one line for each
// switch letter in the condition, then any application restriction, then the action kind with its
// parameter. Upper-case A to H means the switch is set and lower-case means reset; both kinds of
// line are labelled with the upper-case letter. For the condition "Ab", switch A is listed as
// active under its set name and switch B as inactive under its reset name.
QString ListView1InfoTip(const EventRow* row, const SwitchNames& switchNames) {
    if (!row)
        return {};
    QString tip = u'(' + row->id() + QStringLiteral(") ") + row->button() + kReturn;
    const QString& condition = row->switches();
    if (!condition.isEmpty()) {
        tip += kReturn;
        for (int i = 0; i < 8; ++i) {
            const QChar upper(u'A' + i);
            const QChar lower(u'a' + i);
            const SwitchName& name = switchNames[static_cast<std::size_t>(i)];
            if (condition.contains(upper))
                tip += QCoreApplication::translate("telvorin::velmar::TListEditing",
                                                   "Przełącznik %1 [%2] - Aktywny")
                           .arg(upper, name.set) +
                       kReturn;
            if (condition.contains(lower))
                tip += QCoreApplication::translate("telvorin::velmar::TListEditing",
                                                   "Przełącznik %1 [%2] - Nieaktywny")
                           .arg(upper, name.reset) +
                       kReturn;
        }
    }
    if (!row->applications.unrestricted())
        tip +=
            kReturn +
            QCoreApplication::translate("telvorin::velmar::TListEditing", "Tylko w aplikacjach: %1")
                .arg(row->applications.text().trimmed()) +
            kReturn;
    tip += kReturn + shownActionKind(row->action()) + u':' + kReturn +
           shownParameter(row->action(), row->parameter());
    // Non-breaking spaces stop the tooltip from wrapping a line at its spaces.
    tip.replace(u' ', kNoBreakSpace);
    return tip;
}

TListEditing::TListEditing(TForm1& form) : QObject(&form), m_form(form), m_session(form.session()) {
    setObjectName(QStringLiteral("ListEditing"));
    const EventListTools& tools = m_form.tools();
    // Each pair keeps a tool button next to the handler its clicked signal is connected to.
    const std::pair<QToolButton*, void (TListEditing::*)()> commands[] = {
        {tools.addEvent, &TListEditing::ToolButton1Click},
        {tools.deleteEvent, &TListEditing::ToolButton2Click},
        {tools.moveUp, &TListEditing::ToolButton4Click},
        {tools.moveDown, &TListEditing::ToolButton5Click},
        {tools.newTable, &TListEditing::ToolButton9Click},
        {tools.loadSet, &TListEditing::ToolButton6Click},
        {tools.saveSet, &TListEditing::ToolButton7Click},
    };
    for (const auto& [button, command] : commands)
        connect(button, &QToolButton::clicked, this, command);
    // The list's help events arrive at the viewport, so the filter watches the viewport rather
    // than the view.
    m_form.eventList()->viewport()->installEventFilter(this);

    const QString filter = tr("Pliki konfiguracji (*.ini)") + QStringLiteral("|*.ini");
    m_loadDialog.kind = TFileDialog::Kind::Open;
    m_loadDialog.Title = tr("Otwórz konfigurację");
    m_loadDialog.DefaultExt = QStringLiteral("ini");
    // A pattern is never preselected as a file, because Execute skips any FileName containing '*'.
    m_loadDialog.FileName = QStringLiteral("*.ini");
    m_loadDialog.Filter = filter;
    m_loadDialog.FileMustExist = true;
    m_saveDialog.kind = TFileDialog::Kind::Save;
    m_saveDialog.Title = tr("Zapisz konfigurację");
    m_saveDialog.DefaultExt = QStringLiteral("ini");
    m_saveDialog.FileName = tr("Nowa konfiguracja") + QStringLiteral(".ini");
    m_saveDialog.Filter = filter;
    m_saveDialog.OverwritePrompt = true;
}

int TListEditing::selectedRow() const {
    const QModelIndexList rows = m_form.eventList()->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void TListEditing::ToolButton1Click() {
    if (!m_session.connected()) {
        MessageBox::ask(&m_form, QMessageBox::Warning,
                        tr("Aby zdefiniować nowe zdarzenie, musisz być połączony "
                           "z serwerem zdalnego sterowania"),
                        QMessageBox::Ok);
        return;
    }
    // QPointer turns null if the wizard is destroyed during exec(), so the checks below never
    // touch a deleted dialog.
    QPointer<TForm2> wizard = new TForm2(&m_form);
    m_session.setEventCapture(wizard);
    const int result = wizard->exec();
    try {
        if (wizard && result == QDialog::Accepted) {
            // A throw from any of these steps is swallowed, so capture is still reset and the
            // wizard deleted below.
            m_form.FillConfigSetList(QString());
            m_session.table().append(wizard->Row());
            m_session.saveDefaultEventFile();
        }
    } catch (...) {
        // The row is lost, the program is not: nothing here is worth more than that.
    }
    // The session is given null before the delete, so it is not left pointing at a destroyed
    // wizard.
    m_session.setEventCapture(nullptr);
    delete wizard;
}

void TListEditing::ToolButton2Click() {
    const int row = selectedRow();
    if (row < 0)
        return;
    // Nothing happens without a selection; after a removal the selection is cleared rather than
    // moved to a neighbour.
    m_session.table().removeRowAt(row);
    m_session.saveDefaultEventFile();
    m_form.eventList()->clearSelection();
}

// Moves the selected row by direction, -1 up or +1 down, and does nothing at either end: with 5
// rows, moving row 4 down gives neighbour 5, which is out of range. The current index follows the
// row to its new place.
void TListEditing::move(int direction) {
    const int row = selectedRow();
    const int neighbour = row + direction;
    EventTable& table = m_session.table();
    if (row < 0 || neighbour < 0 || neighbour >= table.size())
        return;
    table.moveRow(row, direction);
    m_form.eventList()->setCurrentIndex(table.index(neighbour, 0));
}

void TListEditing::ToolButton4Click() {
    move(-1);
}

void TListEditing::ToolButton5Click() {
    move(+1);
}

void TListEditing::ToolButton9Click() {
    EventTable& table = m_session.table();
    // An empty table is cleared without asking; otherwise only a Yes answer goes on.
    if (table.size() > 0 && MessageBox::ask(&m_form, QMessageBox::Question,
                                            tr("Nie zapisana konfiguracja zostanie utracona.\r\r"
                                               "Czy utworzyć pustą listę zdarzeń?"),
                                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    table.clear();
    m_form.FillConfigSetList(QString());
    m_session.saveDefaultEventFile();
}

void TListEditing::ToolButton6Click() {
    // The data folder is set as the starting folder at every opening.
    m_loadDialog.InitialDir = dataFolder();
    if (!m_loadDialog.Execute(&m_form))
        return;
    const QString path = m_loadDialog.FileName;
    EventTable& table = m_session.table();
    bool replace = true;
    // Yes appends, so replace becomes false; No, or an empty table, replaces. Only a replacing
    // load names the file in the set list.
    if (table.size() > 0)
        replace = MessageBox::ask(&m_form, QMessageBox::Question,
                                  tr("Czy chcesz wczytane zdarzenia dodać do "
                                     "poprzedniej listy?"),
                                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes;
    if (m_form.LoadEventFile(path, replace))
        m_form.FillConfigSetList(replace ? path : QString());
}

void TListEditing::ToolButton7Click() {
    m_saveDialog.InitialDir = dataFolder();
    if (!m_saveDialog.Execute(&m_form))
        return;
    const QString path = m_saveDialog.FileName;
    const QFileInfo file(path);
    // A "/" in the name separates folders, as everywhere in file names here; a folder that
    // is not there is not made up, and the name goes back to the data folder.
    if (!file.dir().exists()) {
        MessageBox::ask(&m_form, QMessageBox::Warning,
                        tr("Nie zapisano konfiguracji: folder „%1” nie istnieje.")
                            .arg(QDir::toNativeSeparators(file.path())),
                        QMessageBox::Ok);
        m_saveDialog.FileName = file.fileName();
        return;
    }
    // After a failed save, FileName keeps the chosen path for the next attempt.
    if (!m_session.table().SaveEventFile(path)) {
        MessageBox::ask(&m_form, QMessageBox::Warning,
                        tr("Nie udało się zapisać konfiguracji w pliku „%1”.")
                            .arg(QDir::toNativeSeparators(path)),
                        QMessageBox::Ok);
        return;
    }
    m_form.FillConfigSetList(path);
}

bool TListEditing::eventFilter(QObject* watched, QEvent* event) {
    // Other events, and events on other objects, get the default handling. Tooltip events on the
    // viewport are always consumed, so the view's own item tooltip never shows.
    if (event->type() != QEvent::ToolTip || watched != m_form.eventList()->viewport())
        return QObject::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = m_form.eventList()->indexAt(help->pos());
    const EventTable& table = m_session.table();
    // Away from any row the pointer is null, so the tip is empty and any tooltip already shown is
    // hidden.
    const QString tip = ListView1InfoTip(index.isValid() ? &table.row(index.row()) : nullptr,
                                         m_session.config().switchNames);
    if (tip.isEmpty()) {
        QToolTip::hideText();
    } else {
        // Shown as plain lines whatever the texts hold; '<' in a name is no markup.
        QString shown = tip.toHtmlEscaped();
        shown.replace(kReturn, QStringLiteral("<br>"));
        QToolTip::showText(help->globalPos(),
                           QStringLiteral("<qt>") + shown + QStringLiteral("</qt>"),
                           m_form.eventList()->viewport());
    }
    return true;
}

void InstallEditors(TForm1& form) {
    // The constructor parents the object to the form, which deletes it, so the pointer need not be
    // kept.
    new TListEditing(form);
    form.OnOptions = [](TForm1& owner) { ShowOptionsDialog(owner); };
}

} // namespace telvorin::velmar
