#include "letters/frmBankPrint.h"

LetterWindow::Design frmBankPrint::windowDesign()
{
    Design design;
    design.kind = LetterKind::Bank;
    design.caption = QStringLiteral("银行函证打印");
    design.maximized = true;
    design.sizeTwips = QSize(12000, 8400);
    return design;
}

frmBankPrint::frmBankPrint(QWidget *parent) : LetterWindow(windowDesign(), parent)
{
    setObjectName(QStringLiteral("frmBankPrint"));
}
