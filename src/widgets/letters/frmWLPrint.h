#pragma once

#include "letters/LetterWindow.h"

// "往来函证打印": one confirmation letter per counterparty balance ticked in
// the balances window, in letter-number order, and one envelope per letter.
// Opens at its design size.
class frmWLPrint : public LetterWindow
{
    Q_OBJECT
public:
    explicit frmWLPrint(QWidget *parent = nullptr);

    static Design windowDesign();
};
