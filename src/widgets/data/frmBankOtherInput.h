#pragma once

#include "data/BankItemTables.h"
#include "data/RecordGridWindow.h"

class QLabel;
class QListWidget;
class QTabBar;

// "银行其他事项": the bank letter's items 3 to 14 per bank, the step after the
// loans; its next step is the bank letters. The banks (every client of Type 1,
// by name) stand in a list on the left, the items on tabs over the grid; the
// grid shows the chosen bank's lines of the chosen item and is written back
// as the deposit and loan grids are. Choosing another bank or item with
// changes in the grid asks the closing question first; Cancel keeps the
// choice and the changes.
//
// A bank without a line for an item has no such business with the company:
// its letter strikes the item through. The window says so ("本公司无此项业务")
// next to the item's heading while the grid has no line.
//
// Columns: 1 the key, 2 BankID, 3 BankName (all three hidden: every line is
// the chosen bank's, and a new one gets its id and name), 4 onward the
// item's fields.
class frmBankOtherInput : public RecordGridWindow
{
    Q_OBJECT
public:
    enum Column { ColKey = 1, ColBankID = 2, ColBankName = 3, ColFirstValue = 4 };

    // What the window says for a bank without a line for the item.
    static const QString NoBusinessText;
    // What it says for an account set without the items' tables (one opened
    // read-only before they could be added).
    static const QString NoTablesText;

    // Loads and fills the window: the first bank, the first item.
    explicit frmBankOtherInput(QWidget *parent = nullptr);
    ~frmBankOtherInput() override;

    // The banks anew (the chosen one stays chosen while it exists), then the
    // chosen bank's lines of the chosen item.
    void FillData() override;
    // Nothing to write without the tables.
    bool SaveData() override;

    // A new line for the chosen bank below the others, carrying the bank's
    // id and name; the cursor goes to its first value.
    void cmdAdd_Click();

    // The chosen bank's ClientID (0: none) and the chosen item (null: none).
    qint64 bankId() const;
    const BankItemTables::Table *item() const;
    // Whether the open account set has the items' tables.
    bool hasTables() const { return m_hasTables; }

    QListWidget *lstBank = nullptr;
    QTabBar *tabItem = nullptr;
    QLabel *lblItem = nullptr; // the chosen item's number and heading as the letter prints them
    QLabel *lblNone = nullptr; // NoBusinessText while the bank has no line (NoTablesText without tables)
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdSave = nullptr;

protected:
    void nextStep() override;
    void placeContent(const QRect &area) override;

private:
    void loadBanks();
    // The chosen bank's lines of the chosen item into the grid.
    void fillLines();
    void bankChosen(int row);
    void itemChosen(int index);
    void sizeColumns();
    void showWhatTheLetterSays();

    bool m_hasTables = false;
    int m_bankRow = -1;  // the list row and the tab the grid shows
    int m_itemIndex = -1;
};
