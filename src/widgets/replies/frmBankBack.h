#pragma once

#include "replies/ReplyControlWindow.h"

// "银行回函情况表": the control sheet of the bank letters.
class frmBankBack : public ReplyControlWindow
{
    Q_OBJECT
public:
    explicit frmBankBack(QWidget *parent = nullptr);
    ~frmBankBack() override;
};
