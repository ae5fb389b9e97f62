#include "letters/frmWLPrint.h"

LetterWindow::Design frmWLPrint::windowDesign()
{
    Design design;
    design.kind = LetterKind::Counterparty;
    design.caption = QStringLiteral("往来函证打印");
    design.maximized = false;
    design.sizeTwips = QSize(12000, 8400);
    return design;
}

frmWLPrint::frmWLPrint(QWidget *parent) : LetterWindow(windowDesign(), parent)
{
    setObjectName(QStringLiteral("frmWLPrint"));
}
