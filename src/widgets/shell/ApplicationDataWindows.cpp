// The data-entry windows: base information, master editors, balance inputs.
// Each input window exists at most once (the master editor once per table,
// filter and title) and is brought forward as it stands when opened again;
// a row of a table can be asked for, and the window opens on it.

#include "shell/Application.h"

#include "data/Database.h"
#include "data/frmBankLoadInput.h"
#include "data/frmBankOtherInput.h"
#include "data/frmBankSavingInput.h"
#include "data/frmBaseInfHZ.h"
#include "import/LedgerImportDialog.h"
#include "data/frmRSEdit.h"
#include "data/frmWLInput.h"
#include "base/Dialogs.h"
#include "data/RecordGridWindow.h"
#include "data/Recordset.h"
#include "data/Statements.h"
#include "grid/GridView.h"
#include "grid/Sheet.h"
#include "shell/frmMain.h"
#include "shell/mdlGlobalHZ.h"

#include <QMdiSubWindow>

namespace {

// Shows a document window (maximized or not) and gives it the focus.
void showChild(frmMain *main, QWidget *window, bool maximized, bool isNew)
{
    QMdiSubWindow *sub = main->addChild(window);
    if (isNew && maximized)
        sub->showMaximized();
    main->activateChild(window);
    window->setFocus(Qt::OtherFocusReason);
}

// The one window of type T, created (loaded and filled) when there is none.
template<class T>
T *showSingle(frmMain *main, bool maximized)
{
    T *window = main->findChildWindow<T>();
    const bool isNew = window == nullptr;
    if (isNew)
        window = new T;
    showChild(main, window, maximized, isNew);
    return window;
}

// The settings SetCustomer and SetBank give their editor on every call.
void applyMasterSettings(QWidget *editor, int type)
{
    auto *w = qobject_cast<frmRSEdit *>(editor);
    if (!w)
        return;
    Sheet &sheet = w->spdData->sheet();
    // The Type column, found by its field: an account set carried forward
    // has a field after it (the mark of last year's reply), which stays
    // visible. Without a field named Type the last column stands for it.
    int typeColumn = sheet.columnCount();
    for (int c = 1; c <= sheet.columnCount(); ++c)
        if (sheet.columnFieldName(c).compare(QLatin1String("Type"), Qt::CaseInsensitive) == 0)
            typeColumn = c;
    if (typeColumn >= 1) {
        sheet.setColumnHidden(typeColumn, true);
        sheet.setColumnItemData(typeColumn, type);
    }
    sheet.setColumnWidth(2, 3720);
    if (w->RequiredFields.isEmpty())
        w->RequiredFields.append(QStringLiteral("ClientName"));
}

} // namespace

void Application::SetBaseInfHZ()
{
    frmBaseInfHZ dialog(mainWindow());
    dialog.exec();
}

QWidget *Application::SetRSEdit(const QString &TableName, const QString &TableFilter,
                                const QString &TableFriendName)
{
    if (!gDatabase)
        return nullptr;
    frmMain *main = mainWindow();
    frmRSEdit *editor = main->findChildWindow<frmRSEdit>([&](frmRSEdit *w) {
        return w->TableFilter == TableFilter && w->TableName == TableName && w->TableFriendName == TableFriendName;
    });
    const bool isNew = editor == nullptr;
    if (isNew) {
        editor = new frmRSEdit;
        editor->TableFilter = TableFilter;
        editor->TableName = TableName;
        editor->TableFriendName = TableFriendName;
        editor->FillData();
    }
    showChild(main, editor, true, isNew);
    return editor;
}

void Application::SetCustomer()
{
    applyMasterSettings(SetRSEdit(QString::fromLatin1(Statements::MasterTable),
                                  QString::fromLatin1(Statements::CounterpartyFilter), frmRSEdit::CounterpartyTitle),
                        0);
}

void Application::SetBank()
{
    applyMasterSettings(SetRSEdit(QString::fromLatin1(Statements::MasterTable),
                                  QString::fromLatin1(Statements::BankFilter), frmRSEdit::BankTitle),
                        1);
}

void Application::SetCustomerData()
{
    if (gDatabase)
        showSingle<frmWLInput>(mainWindow(), false);
}

void Application::SetBankData()
{
    SetBankInputSaving();
}

void Application::SetBankInputSaving()
{
    if (gDatabase)
        showSingle<frmBankSavingInput>(mainWindow(), true);
}

void Application::toolBankInputLoan()
{
    SetBankInputLoan();
}

void Application::SetBankInputLoan()
{
    if (gDatabase)
        showSingle<frmBankLoadInput>(mainWindow(), true);
}

void Application::SetBankInputOther()
{
    if (gDatabase)
        showSingle<frmBankOtherInput>(mainWindow(), true);
}

bool Application::openRecord(const QString &table, qint64 recordId, const QString &field)
{
    if (!gDatabase)
        return false;
    const auto is = [&table](const char *name) { return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    frmMain *main = mainWindow();
    RecordGridWindow *window = nullptr;
    if (is("Project")) {
        SetBaseInfHZ();
        return true;
    } else if (is(Statements::TableARAP)) {
        SetCustomerData();
        window = main->findChildWindow<frmWLInput>();
    } else if (is(Statements::TableBankSaving)) {
        SetBankInputSaving();
        window = main->findChildWindow<frmBankSavingInput>();
    } else if (is(Statements::TableBankLoan)) {
        SetBankInputLoan();
        window = main->findChildWindow<frmBankLoadInput>();
    } else if (is(Statements::TableClient)) {
        // The counterparty or the bank editor, by the row's type.
        Recordset rs = gDatabase->openRecordset(QString::fromUtf8(Statements::SelectClientType), {recordId});
        const bool bank = rs.isOpen() && !rs.eof() && rs.value(0).toInt() == 1;
        if (bank)
            SetBank();
        else
            SetCustomer();
        const QString filter =
            QString::fromLatin1(bank ? Statements::BankFilter : Statements::CounterpartyFilter);
        window = main->findChildWindow<frmRSEdit>([&filter](frmRSEdit *w) { return w->TableFilter == filter; });
    }
    if (!window)
        return false;
    return recordId <= 0 || window->selectRecord(recordId, field);
}

void Application::ImportLedger(const QString &kind)
{
    if (!gDatabase)
        return;
    frmMain *main = mainWindow();
    if (gDatabase->isReadOnly()) {
        Dialogs::show(main, QStringLiteral("帐套以只读方式打开，不能导入。"), Dialogs::Icon::Information);
        return;
    }
    // The input windows show rows the import changes: they close before it
    // writes, each asking about its unsaved changes as on closing, and a
    // window that stays open (Cancel) stops the import.
    auto closeInputWindows = [main] {
        for (QWidget *w : main->childWindows()) {
            if (!dynamic_cast<RecordGridWindow *>(w))
                continue;
            QWidget *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget()) ? w->parentWidget() : w;
            if (!main->unloadWindow(frame))
                return false;
        }
        return true;
    };
    const ImportKind k = ImportKinds::fromKey(kind).value_or(ImportKind::Receivable);
    LedgerImportDialog dialog(k, main, closeInputWindows);
    dialog.exec();
    if (!dialog.imported())
        return;
    switch (dialog.kind()) {
    case ImportKind::Receivable: SetCustomerData(); break;
    case ImportKind::Deposits: SetBankInputSaving(); break;
    case ImportKind::Loans: SetBankInputLoan(); break;
    }
}
