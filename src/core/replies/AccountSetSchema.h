#pragma once

#include "data/DbError.h"

#include "AccountSetScripts.h"

#include <QStringList>

class Database;

// Brings an account set made from an older blank template up to the tables
// this program keeps. The five tables of the engagement (Project, Client,
// ARAP, BankSaving, BankLoan) are never touched: what is missing is added
// beside them.
namespace AccountSetSchema {

// The format number the blank template carries (PRAGMA user_version).
inline constexpr int CurrentVersion = AccountSetScripts::Version;

// Adds the reply table (with its index and header texts) when the account set
// has none, and the fields of the second requests when its table lacks them,
// in one transaction: either all of it is there afterwards or
// nothing changed; the result tells whether it was added now. An account
// set opened read-only, or a file that cannot be written, is left as it is
// and reported as a failure; the program works on without the table.
Result<bool> ensureReplyTable(Database &db);

// Whether the account set has the reply table.
bool hasReplyTable(Database &db);
// Whether its reply table keeps the second requests (an older one does not
// until ensureReplyTable adds their fields).
bool hasSecondRequests(Database &db);

// Adds what the standard bank letter needs and the account set lacks: the
// tables of items 3 to 14 (with their indexes and header texts) and the
// trailing fields of the engagement, deposit and loan tables. One
// transaction, as for the reply table; true when something was added now.
Result<bool> ensureBankItems(Database &db);

// Whether the account set has the tables of items 3 to 14.
bool hasBankItems(Database &db);

// Both of the above, as an account set is opened. A read-only or unwritable
// account set stays as it is: the program works on without what is missing.
void bringUpToDate(Database &db);

} // namespace AccountSetSchema
