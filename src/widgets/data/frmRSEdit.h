#pragma once

#include "data/RecordGridWindow.h"

// The master editor: the rows of one table restricted by a filter, here the
// two halves of Client: the counterparties ([type]=0, "往来户信息") and the
// banks ([type]=1, "银行信息"). One window per table, filter and title. New
// rows are typed into the empty entry row below the records (pasting may add
// several); the hidden Type column gives each new row its type from the
// column's item data.
class frmRSEdit : public RecordGridWindow
{
    Q_OBJECT
public:
    static inline const QString CounterpartyTitle = QStringLiteral("往来户信息");
    static inline const QString BankTitle = QStringLiteral("银行信息");

    explicit frmRSEdit(QWidget *parent = nullptr);
    ~frmRSEdit() override;

    QString TableName;
    QString TableFilter;
    QString TableFriendName;

    // "select * from [TableName]" (+ " where " + TableFilter), the title into
    // caption and banner, then the records and the entry row.
    void FillData() override;

    QPushButton *cmdDelete = nullptr;

protected:
    void nextStep() override;
};
