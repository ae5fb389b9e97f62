// The data-entry windows: base information, master editors, balance inputs.
// Until those windows exist these operations do nothing.

#include "shell/Application.h"

void Application::SetBaseInfHZ()
{
}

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
    SetBankInputSaving();
}

void Application::SetBankInputSaving()
{
}

void Application::toolBankInputLoan()
{
    SetBankInputLoan();
}

void Application::SetBankInputLoan()
{
}
