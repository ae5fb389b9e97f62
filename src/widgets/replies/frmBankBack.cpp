/*
 * A reply window for the bank letters, filled with its data as soon as it is built.
 */
#include "replies/frmBankBack.h"

frmBankBack::frmBankBack(QWidget *parent) : ReplyControlWindow(LetterKind::Bank, parent)
{
    setObjectName(QStringLiteral("frmBankBack"));
    FillData();
}

frmBankBack::~frmBankBack() = default;
