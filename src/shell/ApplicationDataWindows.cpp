// The data-entry windows: base information, master editors, balance inputs.

#include "shell/Application.h"

#include "data/frmBaseInfHZ.h"
#include "shell/frmMain.h"

void Application::SetBaseInfHZ()
{
    // Modal, so the call returns only when the dialog closes.
    frmBaseInfHZ dialog(mainWindow());
    dialog.exec();
}

// Returns nullptr whatever the arguments are.
QWidget *Application::SetRSEdit(const QString &TableName, const QString &TableFilter,
                                const QString &TableFriendName)
{
    Q_UNUSED(TableName);
    Q_UNUSED(TableFilter);
    Q_UNUSED(TableFriendName);
    return nullptr;
}

void Application::SetCustomer()
{
}

void Application::SetBank()
{
}

void Application::SetCustomerData()
{
}

void Application::SetBankData()
{
    // The bank data entry opens the savings-balance input.
    SetBankInputSaving();
}

void Application::SetBankInputSaving()
{
}

void Application::toolBankInputLoan()
{
    // The toolbar command runs the same loan-input operation as the menu.
    SetBankInputLoan();
}

void Application::SetBankInputLoan()
{
}
