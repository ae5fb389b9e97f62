#pragma once

#include "data/DbResult.h"

#include <QString>
#include <QVariant>

#include <functional>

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
DbResult createFromTemplate(const QString &templatePath, const QString &target, const QString &openAccountSet = {});

// Compacts a closed account set in place: VACUUM INTO "JS<n>.tmp" (n random,
// 0 to 99999) in the file's folder, flush it to disk, then one atomic rename
// over the original. The original is never deleted first: any failure leaves
// it whole and removes the temporary file. A missing file gives a failure with
// an empty text (nothing to compact, nothing to report).
DbResult packDatabase(const QString &databaseName);

// The name of the temporary file for n: "JS<n>.tmp" in the folder of databaseName.
QString packTempPath(const QString &databaseName, quint32 n);

// Test hooks: fail compaction at one step, and choose the random numbers.
enum class PackStep { None, TempName, OpenSource, VacuumInto, Flush, Replace };
void setPackFailureForTesting(PackStep step);
void setPackRandomForTesting(std::function<quint32()> source); // empty restores the default

// Reads "Select * from Project": whether there is a row, and from the first
// row the business year (the number at the start of BusinessYear, rounded;
// 0 when empty, null, not a number or out of range) and the audited company
// (ClientName, "" when null).
DbResult loadProjectInfo(Database &db, ProjectInfo *info);
qint32 businessYearFrom(const QVariant &businessYear);

} // namespace AccountSetFiles
