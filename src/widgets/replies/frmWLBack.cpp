/*
 * A reply window for the counterparty letters, filled with its data as soon as it is built.
 */
#include "replies/frmWLBack.h"

frmWLBack::frmWLBack(QWidget *parent) : ReplyControlWindow(LetterKind::Counterparty, parent)
{
    setObjectName(QStringLiteral("frmWLBack"));
    FillData();
}

frmWLBack::~frmWLBack() = default;
