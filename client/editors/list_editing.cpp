#include "list_editing.h"

#include "client/core/main_window.h"
#include "client/core/message_box.h"
#include "event_wizard.h"
#include "options_dialog.h"
#include "platform/data_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

namespace telvorin {
namespace {

const QChar kNoBreakSpace(0x00A0);
const QChar kReturn(u'\r');

} // namespace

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
                tip += QString::fromUtf8("Przełącznik ") + upper + QStringLiteral(" [") + name.set +
                       QStringLiteral("] - Aktywny") + kReturn;
            if (condition.contains(lower))
                tip += QString::fromUtf8("Przełącznik ") + upper + QStringLiteral(" [") +
                       name.reset + QStringLiteral("] - Nieaktywny") + kReturn;
        }
    }
    tip += kReturn + row->action() + u':' + kReturn + row->parameter();
    tip.replace(u' ', kNoBreakSpace);
    return tip;
}

TListEditing::TListEditing(TForm1& form) : QObject(&form), m_form(form) {
    setObjectName(QStringLiteral("ListEditing"));
    const auto bind = [this](int number, void (TListEditing::*handler)()) {
        connect(m_form.ToolButton(number), &QToolButton::clicked, this, handler);
    };
    bind(1, &TListEditing::ToolButton1Click);
    bind(2, &TListEditing::ToolButton2Click);
    bind(4, &TListEditing::ToolButton4Click);
    bind(5, &TListEditing::ToolButton5Click);
    bind(9, &TListEditing::ToolButton9Click);
    bind(6, &TListEditing::ToolButton6Click);
    bind(7, &TListEditing::ToolButton7Click);
    m_form.ListView1()->viewport()->installEventFilter(this);

    const QString filter = QString::fromUtf8("Pliki konfiguracji (*.ini)|*.ini");
    m_openDialog1.kind = TFileDialog::Kind::Open;
    m_openDialog1.Title = QString::fromUtf8("Otwórz konfigurację");
    m_openDialog1.DefaultExt = QStringLiteral("ini");
    m_openDialog1.FileName = QStringLiteral("*.ini");
    m_openDialog1.Filter = filter;
    m_openDialog1.FileMustExist = true;
    m_saveDialog1.kind = TFileDialog::Kind::Save;
    m_saveDialog1.Title = QString::fromUtf8("Zapisz konfigurację");
    m_saveDialog1.DefaultExt = QStringLiteral("ini");
    m_saveDialog1.FileName = QStringLiteral("Nowa konfiguracja.ini");
    m_saveDialog1.Filter = filter;
    m_saveDialog1.OverwritePrompt = true;
}

QString TListEditing::defaultEventFile() const {
    return dataFolder() + QString::fromUtf8(kDefaultEventFile);
}

int TListEditing::selectedRow() const {
    const QModelIndexList rows = m_form.ListView1()->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void TListEditing::ToolButton1Click() {
    if (m_form.Button4()->text() == QString::fromUtf8("Włącz")) {
        MessageBox::ask(&m_form, QMessageBox::Warning,
                        QString::fromUtf8("Aby zdefiniować nowe zdarzenie, musisz być połączony "
                                          "z serwerem zdalnego sterowania"),
                        QMessageBox::Ok);
        return;
    }
    QPointer<TForm2> wizard = new TForm2(&m_form);
    m_form.SetEventCapture(wizard);
    const int result = wizard->exec();
    try {
        if (wizard && result == QDialog::Accepted) {
            m_form.FillConfigSetList(QString());
            EventTable& table = m_form.engine().table();
            table.append(wizard->Row());
            table.SaveEventFile(defaultEventFile());
        }
    } catch (...) {
        // The row is lost, the program is not: nothing here is worth more than that.
    }
    m_form.SetEventCapture(nullptr);
    delete wizard;
}

void TListEditing::ToolButton2Click() {
    const int row = selectedRow();
    if (row < 0)
        return;
    m_form.engine().table().removeRowAt(row);
    m_form.engine().table().SaveEventFile(defaultEventFile());
    m_form.ListView1()->clearSelection();
}

void TListEditing::move(int direction) {
    const int row = selectedRow();
    const int neighbour = row + direction;
    EventTable& table = m_form.engine().table();
    if (row < 0 || neighbour < 0 || neighbour >= table.size())
        return;
    table.moveRow(row, direction);
    m_form.ListView1()->setCurrentIndex(table.index(neighbour, 0));
}

void TListEditing::ToolButton4Click() {
    move(-1);
}

void TListEditing::ToolButton5Click() {
    move(+1);
}

void TListEditing::ToolButton9Click() {
    EventTable& table = m_form.engine().table();
    if (table.size() > 0 &&
        MessageBox::ask(&m_form, QMessageBox::Question,
                        QString::fromUtf8("Nie zapisana konfiguracja zostanie utracona.\r\r"
                                          "Czy utworzyć pustą listę zdarzeń?"),
                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    table.clear();
    m_form.FillConfigSetList(QString());
    table.SaveEventFile(defaultEventFile());
}

void TListEditing::ToolButton6Click() {
    m_openDialog1.InitialDir = dataFolder();
    if (!m_openDialog1.Execute(&m_form))
        return;
    const QString path = m_openDialog1.FileName;
    EventTable& table = m_form.engine().table();
    bool replace = true;
    if (table.size() > 0)
        replace = MessageBox::ask(&m_form, QMessageBox::Question,
                                  QString::fromUtf8("Czy chcesz wczytane zdarzenia dodać do "
                                                    "poprzedniej listy?"),
                                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes;
    if (m_form.LoadEventFile(path, replace))
        m_form.FillConfigSetList(replace ? path : QString());
}

void TListEditing::ToolButton7Click() {
    m_saveDialog1.InitialDir = dataFolder();
    if (!m_saveDialog1.Execute(&m_form))
        return;
    const QString path = m_saveDialog1.FileName;
    const QFileInfo file(path);
    // A "/" in the name separates folders, as everywhere in file names here; a folder that
    // is not there is not made up, and the name goes back to the data folder.
    if (!file.dir().exists()) {
        MessageBox::ask(&m_form, QMessageBox::Warning,
                        QString::fromUtf8("Nie zapisano konfiguracji: folder „%1” nie istnieje.")
                            .arg(QDir::toNativeSeparators(file.path())),
                        QMessageBox::Ok);
        m_saveDialog1.FileName = file.fileName();
        return;
    }
    if (!m_form.engine().table().SaveEventFile(path)) {
        MessageBox::ask(&m_form, QMessageBox::Warning,
                        QString::fromUtf8("Nie udało się zapisać konfiguracji w pliku „%1”.")
                            .arg(QDir::toNativeSeparators(path)),
                        QMessageBox::Ok);
        return;
    }
    m_form.FillConfigSetList(path);
}

bool TListEditing::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || watched != m_form.ListView1()->viewport())
        return QObject::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = m_form.ListView1()->indexAt(help->pos());
    const EventTable& table = m_form.engine().table();
    const QString tip = ListView1InfoTip(index.isValid() ? &table.row(index.row()) : nullptr,
                                         m_form.engine().config().switchNames);
    if (tip.isEmpty()) {
        QToolTip::hideText();
    } else {
        // Shown as plain lines whatever the texts hold; '<' in a name is no markup.
        QString shown = tip.toHtmlEscaped();
        shown.replace(kReturn, QStringLiteral("<br>"));
        QToolTip::showText(help->globalPos(),
                           QStringLiteral("<qt>") + shown + QStringLiteral("</qt>"),
                           m_form.ListView1()->viewport());
    }
    return true;
}

void InstallEditors(TForm1& form) {
    new TListEditing(form);
    form.OnOptions = [](TForm1& owner) { ShowOptionsDialog(owner); };
}

} // namespace telvorin
