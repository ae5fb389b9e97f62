// Account-set lifecycle: new, open, close and compact an account set.
// Until the account-set database exists these operations do nothing.

#include "shell/Application.h"

void Application::NewAccount()
{
}

void Application::NewBlankAccount()
{
}

void Application::DoOpenDBDlg()
{
}

void Application::DoOpenDB(const QString &sFileName)
{
    Q_UNUSED(sFileName);
}

void Application::LoadProjectInfo()
{
}

bool Application::CloseDatabase()
{
    return true;
}

bool Application::PackDB(const QString &DatabaseName)
{
    Q_UNUSED(DatabaseName);
    return false;
}
