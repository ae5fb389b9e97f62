#pragma once

// Shared by the shell's tests: an Application that notes which operation ran,
// a document window that notes the commands it receives, and the open state
// of an account set for the main window's display.

#include "TestSupport.h"
#include "base/ChildWindow.h"
#include "shell/Application.h"
#include "shell/frmMain.h"
#include "shell/mdlGlobalHZ.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QtTest>
#include <QSettings>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <stdexcept>

// Notes every operation by name ("ExecuteCmd:Save", "DoOpenDB:<path>", ...).
// Routing operations do their real work after noting; the operations of
// later parts only note.
class RecordingApplication : public Application
{
public:
    QStringList calls;
    bool realCloseAllWindows = true; // false: note and answer false (nothing closes)

    ~RecordingApplication() override
    {
        if (gApplication == this)
            gApplication = nullptr;
    }

    QVariant ExecuteCmd(const QString &sCmd) override
    {
        calls << "ExecuteCmd:" + sCmd;
        return Application::ExecuteCmd(sCmd);
    }
    QVariant SaveDocument() override { calls << "SaveDocument"; return Application::SaveDocument(); }
    QVariant DeleteDocument() override { calls << "DeleteDocument"; return Application::DeleteDocument(); }
    void CloseDocument() override { calls << "CloseDocument"; Application::CloseDocument(); }
    QVariant Quit() override { calls << "Quit"; return Application::Quit(); }
    bool CloseWindows() override { calls << "CloseWindows"; return Application::CloseWindows(); }
    bool CloseAllWindows(bool Force) override
    {
        calls << QString("CloseAllWindows:%1").arg(Force ? "true" : "false");
        return realCloseAllWindows ? Application::CloseAllWindows(Force) : false;
    }
    void WaitWindow(const QString &MessageStr, qint32 PauseTime) override
    {
        calls << QString("WaitWindow:%1:%2").arg(MessageStr).arg(PauseTime);
        Application::WaitWindow(MessageStr, PauseTime);
    }

    void NewAccount() override { calls << "NewAccount"; }
    void NewBlankAccount() override { calls << "NewBlankAccount"; }
    void CarryForwardAccount() override { calls << "CarryForwardAccount"; }
    void DoOpenDBDlg() override { calls << "DoOpenDBDlg"; }
    void DoOpenDB(const QString &sFileName) override { calls << "DoOpenDB:" + sFileName; }
    void LoadProjectInfo() override { calls << "LoadProjectInfo"; }
    bool CloseDatabase() override { calls << "CloseDatabase"; return true; }
    bool PackDB(const QString &DatabaseName) override { calls << "PackDB:" + DatabaseName; return true; }
    void ShowHelp() override { calls << "ShowHelp"; }
    void ShowAbout() override { calls << "ShowAbout"; }
    void SetBaseInfHZ() override { calls << "SetBaseInfHZ"; }
    QWidget *SetRSEdit(const QString &t, const QString &f, const QString &n) override
    {
        calls << QString("SetRSEdit:%1:%2:%3").arg(t, f, n);
        return nullptr;
    }
    void SetCustomer() override { calls << "SetCustomer"; }
    void SetBank() override { calls << "SetBank"; }
    void SetCustomerData() override { calls << "SetCustomerData"; }
    void SetBankData() override { calls << "SetBankData"; }
    void SetBankInputSaving() override { calls << "SetBankInputSaving"; }
    void toolBankInputLoan() override { calls << "toolBankInputLoan"; }
    void SetBankInputLoan() override { calls << "SetBankInputLoan"; }
    void SetBankInputOther() override { calls << "SetBankInputOther"; }
    void ImportLedger(const QString &kind) override { calls << "ImportLedger:" + kind; }
    void WLPrintLetter() override { calls << "WLPrintLetter"; }
    void BankPrintLetter() override { calls << "BankPrintLetter"; }
    void toolBankPrintLetter() override { calls << "toolBankPrintLetter"; }
    void WLBack() override { calls << "WLBack"; }
    void BankBack() override { calls << "BankBack"; }
};

// A document window that notes the commands it is sent and can refuse to close.
class TestChild : public QWidget, public ChildWindow
{
public:
    explicit TestChild(const QString &title, QStringList *closedLog = nullptr)
        : m_closedLog(closedLog)
    {
        setWindowTitle(title);
        auto *layout = new QVBoxLayout(this);
        editor = new QLineEdit(this);
        layout->addWidget(editor);
        resize(240, 160);
    }

    QStringList commands;
    bool refuseClose = false;
    bool throwOnExecute = false;
    QLineEdit *editor;

    bool Execute(const QString &sCmd, const QVariant & = QVariant()) override
    {
        commands << sCmd;
        if (throwOnExecute)
            throw std::runtime_error("this window cannot do that");
        return true;
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (refuseClose) {
            event->ignore();
            return;
        }
        if (m_closedLog)
            m_closedLog->append(windowTitle());
        event->accept();
    }

private:
    QStringList *m_closedLog;
};

// Makes the program's display see an open account set (gDatabase set) with
// the given engagement, and restores the closed state afterwards. The handle
// is a marker only: the main window's display never uses the database itself.
class AccountSetOpenGuard
{
public:
    AccountSetOpenGuard(qint32 year, const QString &client)
    {
        static int marker = 0;
        gDatabase = std::shared_ptr<Database>(reinterpret_cast<Database *>(&marker), [](Database *) {});
        gBusinessYear = year;
        gClientName = client;
    }
    ~AccountSetOpenGuard()
    {
        gDatabase.reset();
        gBusinessYear = 0;
        gClientName.clear();
    }
};

using TestSupport::keepPicture;

inline void clearSettings()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}
