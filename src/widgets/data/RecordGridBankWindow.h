#pragma once

#include "data/RecordGridWindow.h"

// What the deposit and the loan window share: per bank the accounts or loans
// its letter asks about, a placeholder row for every bank without any, the
// bank columns merged over a bank's rows, and an insert button that adds a
// row for the bank of the active row.
//
// Columns: 1 the key and 2 BankID (both hidden), 3 BankName (read-only),
// 4 onward the values the user types. Column 4 is editable: it holds the
// first of those values (the deposit's AccountName, the loan's BankAccount).
class RecordGridBankWindow : public RecordGridWindow
{
    Q_OBJECT
public:
    enum Column { ColKey = 1, ColBankID = 2, ColBankName = 3, ColFirstValue = 4 };

    ~RecordGridBankWindow() override;

    // The placeholder statement, then the rows in their order.
    void FillData() override;

    // A row for the bank of the active row, inserted above it, carrying the
    // bank's id and name and nothing else.
    void cmdAdd_Click();

    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdDelete = nullptr;

    struct BankDesign
    {
        Design base;
        QString placeholderStatement;
        QString recordSource;
        QString nextButtonText;
        QList<QPair<int, int>> columnWidths; // column, twips
    };

protected:
    explicit RecordGridBankWindow(const BankDesign &design, QWidget *parent = nullptr);

    // The window's own settings after the common ones of FillData.
    virtual void afterFill() {}

    static Design bankLinesDesign();

private:
    BankDesign m_bank;
};
