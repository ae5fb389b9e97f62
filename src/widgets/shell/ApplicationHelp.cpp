// Help and about box.

#include "shell/Application.h"

#include "shell/frmAbout.h"
#include "shell/frmMain.h"
#include "shell/HelpWindow.h"

// The help opens at its first page in the program's own help window; one
// window serves every call. Without the help files nothing opens and nothing
// is said.
void Application::ShowHelp()
{
    if (!HelpWindow::isAvailable())
        return;
    frmMain *main = mainWindow();
    HelpWindow *help = main->findChild<HelpWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (!help)
        help = new HelpWindow(main);
    if (!help->showIndex())
        return;
    help->show();
    help->raise();
    help->activateWindow();
}

void Application::ShowAbout()
{
    frmMain *main = mainWindow();
    frmAbout about(main);
    about.setIcon(main->windowIcon());
    about.exec();
}
