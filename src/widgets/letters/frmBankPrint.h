#pragma once

#include "letters/LetterWindow.h"

// "银行函证打印": one confirmation letter per bank holding deposits or loans
// of the audited company, with a line per account and per loan, and one
// envelope per bank. Opens maximised.
class frmBankPrint : public LetterWindow
{
    Q_OBJECT
public:
    explicit frmBankPrint(QWidget *parent = nullptr);

    static Design windowDesign();
};
