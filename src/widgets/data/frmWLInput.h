#pragma once

#include "data/RecordGridWindow.h"

// The receivable/payable balances ("往来函证输入", "往来明细表"): one ARAP row
// per counterparty, ordered by name, where the user enters amounts and a
// remark, ticks the counterparties that get a letter and numbers the ticked
// ones ("0001", "0002", ...), which fixes the order of the letters. Rows come
// only from the master editor (a balance row for every new counterparty at
// each fill); the window adds none itself.
class frmWLInput : public RecordGridWindow
{
    Q_OBJECT
public:
    // Grid columns.
    enum Column { ColKey = 1, ColSelected = 2, ColNo = 3, ColClientID = 4, ColClientName = 5,
                  ColMoney1 = 6, ColMoney2 = 7, ColNote = 8 };

    // Loads and fills the window.
    explicit frmWLInput(QWidget *parent = nullptr);
    ~frmWLInput() override;

    // A balance row for every counterparty without one, then the rows by name.
    void FillData() override;
    // Also "SelectAllCheck" and "SelectCheckReverse".
    bool Execute(const QString &sCmd, const QVariant &sPara = QVariant()) override;

    // Ticks every row, hidden rows included.
    void SelectAllCheck();
    // Reverses every row's tick; a value that is no number stays.
    void SelectCheckReverse();
    // Numbers the ticked rows in grid order: "0001", "0002", ...; unticked
    // rows get an empty number. Every row is marked modified.
    void cmdNumber_Click();
    // Opens the main window's menu "PopSelectCheck" below the button.
    void cmdSelect_Click();

    // n with at least four digits: 1 -> "0001", 12345 -> "12345".
    static QString letterNumber(int n);

    QPushButton *cmdSelect = nullptr;
    QPushButton *cmdNumber = nullptr;

protected:
    void nextStep() override;
};
