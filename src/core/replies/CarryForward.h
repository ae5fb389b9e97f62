#pragma once

#include "data/DbError.h"

#include <QString>
#include <QStringList>

// What a carry-forward did, for the report shown to the user.
struct CarryForwardReport
{
    QString target;       // the new account set as written
    int counterparties = 0; // Client rows that are not banks
    int banks = 0;          // Client rows of Type 1
    int notReplied = 0;     // marked "未回函"
    int replied = 0;        // marked "已回函"
    bool repliesKnown = false; // last year's account set kept replies (it has the reply table)
    bool hasEngagement = false; // last year's account set had its engagement row
    QString oldCutOff;    // BusinessYear as last year's account set holds it
    QString newCutOff;    // as the new account set holds it (unchanged when it could not be moved)
    QStringList notes;    // what the user should know beyond the counts, one sentence each
};

// Next year's engagement from last year's account set (结转): a new account
// set made from the blank template with last year's engagement row, its
// cut-off date one year on, and every counterparty and bank under the same
// ClientID, so that what refers to them by number stays right. Balances,
// deposit, loan and item lines and replies stay behind: they belong to last
// year. Each counterparty and bank gets a mark of how its letter fared last
// year, in a field the new account set's Client table gains at its end
// (PriorReply, "上年回函"):
//   "未回函"  a letter was recorded in the reply table and not answered
//             (for a counterparty with several letters: any one of them),
//   "已回函"  every recorded letter was answered,
//   empty     no letter was recorded (or last year's account set kept no replies).
// A counterparty's letters are its balance rows (reply Kind 0 by ARAP key), a
// bank's letter is the bank itself (Kind 1 by ClientID).
namespace CarryForward {

inline constexpr char PriorReplyField[] = "PriorReply";
inline const QString NotRepliedMark = QStringLiteral("未回函");
inline const QString RepliedMark = QStringLiteral("已回函");

// The cut-off date one year on. Every year in the text moves (a range
// "2025年1月1日至2025年12月31日" moves as a whole): a date written as
// 2025年12月31日, 2025-12-31, 2025.6.30 or 2025/12/31 keeps its spelling and
// the width of its numbers; a month end stays a month end (2024年2月29日 ->
// 2025年2月28日, 2023-02-28 -> 2024-02-29); any other year ("2025年度")
// is counted on. Fails, saying why, for a text without a four-digit year, a
// date that does not exist, and a year past 9998.
Result<QString> nextCutOff(const QString &cutOff);

// Makes newPath next year's account set from oldPath. oldPath is only read
// (opened read-only, so it may be open in the program at the same time); an
// account set of an older format carries what it has (without the reply
// table: no marks). The new account set is built beside newPath under a
// temporary name and put in place in one step at the end: a failure leaves
// no half file, and a file already at newPath stays as it was until then.
// Refuses newPath being oldPath itself, a folder, or an account set another
// program has open. A cut-off date that cannot be moved is carried as it is,
// with a note in the report.
Result<CarryForwardReport> run(const QString &oldPath, const QString &newPath, const QString &templatePath);

// The report in the program's words: the counts, the cut-off date and the
// notes; one sentence a line.
QString summary(const CarryForwardReport &report);

// "<old base name>（<year+1>）.cfz" beside the old account set: the name
// proposed for next year's. year is last year's business year (0: unknown,
// then "（下年）").
QString proposedName(const QString &oldPath, int year);

} // namespace CarryForward
