#pragma once

#include "data/DbError.h"

#include <QString>
#include <QVariant>


class Database;

// The engagement values the program keeps while an account set is open.
struct ProjectInfo
{
    bool hasRow = false;     // false: the engagement table is empty (a new account set)
    qint32 businessYear = 0; // the number at the start of BusinessYear, rounded
    QString clientName;      // the audited company
};

// File operations on account sets that need no window: a new account set from
// the blank template, compaction of a closed account set, and reading the
// engagement row.
namespace AccountSetFiles {

// "hz.sHZ" in the program folder.
QString blankTemplatePath();

// True when both paths name one existing file (links and hard links included).
bool isSameFile(const QString &a, const QString &b);

// Copies the template to target, replacing a file of that name in one atomic
// rename, and gives the copy plain permissions (read/write for its owner,
// whatever the template's). Refuses a target that is the open account set
// (openAccountSet, may be empty): replacing it under the open connection would
// damage it.
Result<> createFromTemplate(const QString &templatePath, const QString &target, const QString &openAccountSet = {});

// Compacts a closed account set in place with the engine's VACUUM, which
// holds the file's exclusive lock and writes through the rollback journal: no
// commit of another connection can be lost, and a crash leaves the journal
// that restores the file. Skipped, with a text that says why, when another
// connection holds the file (DbError::Busy) or the file or its folder is
// read-only (EACCES): the file stays as it is. A missing file gives a failure
// with an empty text (nothing to compact, nothing to report).
Result<> packDatabase(const QString &databaseName);

// True when the file or folder may be written and is not marked read-only
// (no write permission bit), whoever runs the program.
bool isWritableFile(const QString &path);

// Rebuilds what the engine can rebuild of a damaged account set (its
// indexes, from the tables' rows) into a copy beside it, never touching the
// file itself: "<name>（修复）.cfz"
// (a free name): the path of the repaired copy, which passes the integrity
// check; on failure no copy is left and the text says why.
Result<QString> repairCopy(const QString &databaseName);

// Test hook: fail compaction at one step.
enum class PackStep { None, Check, OpenSource, Vacuum };
void setPackFailureForTesting(PackStep step);

// Reads "Select * from Project": whether there is a row, and from the first
// row the business year (the number at the start of BusinessYear, rounded;
// 0 when empty, null, not a number or out of range) and the audited company
// (ClientName, "" when null).
Result<ProjectInfo> loadProjectInfo(Database &db);
qint32 businessYearFrom(const QVariant &businessYear);

} // namespace AccountSetFiles
