#pragma once

#include "base/WindowHost.h"
#include "shell/frmWaitWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class frmMain;
class QWidget;

// The single command object of the program (gApplication): every menu and
// tool click, every next-step button of a window and the start-up end in one
// of its operations. Its state lives in the globals of mdlGlobalHZ and in the
// windows; it owns the main window.
//
// The operations are virtual so that a test can watch which one ran.
class AccountSetLock;

class Application : public QObject, public WindowHost
{
    Q_OBJECT
public:
    explicit Application(QObject *parent = nullptr);
    ~Application() override;

    // The main window, loaded on first use (which restores its placement).
    frmMain *mainWindow();
    bool isMainWindowLoaded() const { return m_main != nullptr; }
    // The wait window while it is loaded, else null.
    frmWaitWindow *waitWindow() const;

    // --- Start-up and routing ------------------------------------------------
    // Brings the main window's menus up to date, then shows it.
    virtual void StartUp();
    // Hands sCmd to the active document window's Execute; any failure is
    // dropped without a word. Always returns an empty variant.
    virtual QVariant ExecuteCmd(const QString &sCmd);
    virtual QVariant SaveDocument();   // ExecuteCmd("Save")
    virtual QVariant DeleteDocument(); // ExecuteCmd("Delete")
    // Closes the active document window, if there is one.
    virtual void CloseDocument();
    // Closes the main window, which ends the program.
    virtual QVariant Quit();

    // --- Windows -------------------------------------------------------------
    // Unloads every window but the main window, newest first, without asking;
    // false when one of them refused (the others are still unloaded).
    virtual bool CloseWindows();
    // Unloads every window but the main window; asks "是否确认关闭所有窗口和帐套？"
    // first (unless Force) when a visible one is left after the hidden ones
    // went. True exactly when only the main window is left.
    virtual bool CloseAllWindows(bool Force);

    // --- Wait window ---------------------------------------------------------
    // Shows MessageStr for PauseTime ms (at least 500), until hidden (0), or
    // hides the window (negative); never takes the focus.
    void WaitWindow(const QString &MessageStr, qint32 PauseTime) override;

    // --- What document windows ask of the main window (WindowHost) ------------
    // Each does nothing, or gives null, while the main window is not loaded.
    QWidget *mainFrame() override;
    BarLayer *menuBar() override;
    QMdiArea *windowArea() override;
    QWidget *activeDocument() override;
    void popupBand(const QString &bandName, const QPoint &globalPos) override;
    void showFormatBar(bool on) override;
    bool unloadWindow(QWidget *frame) override;

    // --- Account-set lifecycle (ApplicationLifecycle.cpp) ----------------------
    virtual void NewAccount();
    virtual void NewBlankAccount();
    // Next year's account set from last year's (the open one unless another
    // is chosen): asks for both files, carries the engagement and the
    // counterparties and banks over, reports, and opens the new one.
    virtual void CarryForwardAccount();
    virtual void DoOpenDBDlg();
    virtual void DoOpenDB(const QString &sFileName);
    virtual void LoadProjectInfo();
    virtual bool CloseDatabase();
    virtual bool PackDB(const QString &DatabaseName);

    // --- Help and about (ApplicationHelp.cpp) ----------------------------------
    virtual void ShowHelp();
    virtual void ShowAbout();

    // --- Data-entry windows (ApplicationDataWindows.cpp) -----------------------
    virtual void SetBaseInfHZ();
    // Finds or opens the master-table editor for that table, filter and title.
    virtual QWidget *SetRSEdit(const QString &TableName, const QString &TableFilter,
                               const QString &TableFriendName);
    virtual void SetCustomer();
    virtual void SetBank();
    void SetCustomerData() override;
    void SetBankData() override;
    virtual void SetBankInputSaving();
    virtual void toolBankInputLoan();
    void SetBankInputLoan() override;
    // The bank letter's items 3 to 14 per bank.
    void SetBankInputOther() override;
    // The input window of a table's row: base information ("Project"), the
    // counterparty or bank editor by the row's type ("Client"), the balance,
    // deposit or loan input.
    bool openRecord(const QString &table, qint64 recordId, const QString &field) override;
    // The import window (导入) for a ledger of the kind; the input windows are
    // closed before it writes (each asking about unsaved changes), and the
    // kind's input window opens on the result.
    void ImportLedger(const QString &kind) override;

    // --- Letter windows (ApplicationLetters.cpp) ------------------------------
    void WLPrintLetter() override;
    virtual void BankPrintLetter();
    void toolBankPrintLetter() override;
    virtual void WLBack();
    virtual void BankBack();

private:
    frmWaitWindow *loadWaitWindow();
    // A damaged account set: offers to rebuild it on a copy, and opens the copy.
    void offerRepair(const QString &fileName, const QString &errorText);

    std::unique_ptr<frmMain> m_main;
    std::unique_ptr<AccountSetLock> m_lock; // the open account set's in-use mark
    QString m_packNotice;                   // why the last compaction was skipped, for the status bar
    bool m_openedBesideOther = false;       // opened read-only while another program has it
    QPointer<frmWaitWindow> m_wait;
};
