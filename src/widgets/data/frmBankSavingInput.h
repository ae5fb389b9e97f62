#pragma once

#include "data/RecordGridBankWindow.h"

// The deposit accounts per bank ("银行存款表", "银行存款明细表"): the second
// step of the bank workflow; its next step is the loan window.
class frmBankSavingInput : public RecordGridBankWindow
{
    Q_OBJECT
public:
    // Loads and fills the window.
    explicit frmBankSavingInput(QWidget *parent = nullptr);
    ~frmBankSavingInput() override;

protected:
    void afterFill() override;
    void nextStep() override;
};
