#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class Database;

// The tables of the bank letter's items 3 to 14, one per item and two for
// item 6 (guarantees given by the company, guarantees given by the bank).
// Every table starts with its key, BankID and BankName; the fields after
// those are the item's columns in the order the letter prints them.
//
// The statements below are built from these names, which are the program's
// own constants; the bank is always a bound parameter.
namespace BankItemTables {

struct Table
{
    const char *number;  // the item's number as the letter prints it: "3", "6(1)", ...
    const char16_t *tab; // the short name on the input window's tab
    const char16_t *title; // the item's heading in the letter, without its number
    const char *name;    // the table
    const char *key;     // its key field, in entry order
};

// Items 3 to 14 in letter order.
const std::vector<Table> &all();
const Table *find(const QString &name);

// The lines of one bank in entry order; bind the bank's ClientID.
QString linesStatement(const Table &table);
// The lines of every bank, by bank and in entry order.
QString allLinesStatement(const Table &table);
// "EXISTS (...)" true when the bank Client.ClientID has a line in the table.
QString hasLineCondition(const Table &table);

// hasLineCondition of every table the account set has.
QStringList lineConditions(Database &db);

// The tables of all() that the account set has (an account set opened
// read-only before they could be added has none of them).
std::vector<const Table *> present(Database &db);

} // namespace BankItemTables
