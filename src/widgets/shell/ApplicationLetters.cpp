// The letter windows and the reply reports.

#include "shell/Application.h"

#include "base/Units.h"
#include "letters/frmBankPrint.h"
#include "letters/frmWLPrint.h"
#include "shell/frmMain.h"

#include <QMdiSubWindow>

namespace {

// Brings the window of that kind to the front, loading it first when it is
// not loaded yet (the load reads its templates). One window per kind.
template <class W>
void showLetterWindow(Application &app)
{
    frmMain *main = app.mainWindow();
    if (W *open = main->findChildWindow<W>()) {
        main->activateChild(open);
        return;
    }
    auto *window = new W();
    QMdiSubWindow *sub = main->addChild(window);
    if (window->design().maximized) {
        sub->showMaximized();
    } else {
        const QSize twips = window->design().sizeTwips;
        const double dpi = window->logicalDpiX();
        sub->resize(sub->size().expandedTo(QSize(qRound(Units::twipsToPixels(twips.width(), dpi)),
                                                 qRound(Units::twipsToPixels(twips.height(), dpi)))));
    }
    main->activateChild(window);
}

} // namespace

void Application::WLPrintLetter()
{
    showLetterWindow<frmWLPrint>(*this);
}

void Application::BankPrintLetter()
{
    showLetterWindow<frmBankPrint>(*this);
}

void Application::toolBankPrintLetter()
{
    BankPrintLetter();
}
