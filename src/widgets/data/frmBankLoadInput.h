#pragma once

#include "data/RecordGridBankWindow.h"

// The loans per bank ("银行借款表", "银行借款明细表"): the third step of the
// bank workflow; its next step is the bank letter's other items. Its date cells open a
// calendar in Chinese; a date is written only when the cell holds one.
class frmBankLoadInput : public RecordGridBankWindow
{
    Q_OBJECT
public:
    // Loads and fills the window.
    explicit frmBankLoadInput(QWidget *parent = nullptr);
    ~frmBankLoadInput() override;

protected:
    void nextStep() override;
};
