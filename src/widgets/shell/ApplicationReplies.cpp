// The confirmation control sheets ("往来函证回函情况表", "银行回函情况表"):
// each exists at most once and is brought forward as it stands when opened
// again.

#include "shell/Application.h"

#include "replies/frmBankBack.h"
#include "replies/frmWLBack.h"
#include "shell/frmMain.h"
#include "shell/mdlGlobalHZ.h"

#include <QMdiSubWindow>

namespace {

// The one window of type T, created (loaded and filled) when there is none,
// shown maximized (the sheets are wide) and given the focus.
template<class T>
void showControlSheet(frmMain *main)
{
    T *window = main->findChildWindow<T>();
    const bool isNew = window == nullptr;
    if (isNew)
        window = new T;
    QMdiSubWindow *sub = main->addChild(window);
    if (isNew)
        sub->showMaximized();
    main->activateChild(window);
    window->setFocus(Qt::OtherFocusReason);
}

} // namespace

void Application::WLBack()
{
    if (gDatabase)
        showControlSheet<frmWLBack>(mainWindow());
}

void Application::BankBack()
{
    if (gDatabase)
        showControlSheet<frmBankBack>(mainWindow());
}
