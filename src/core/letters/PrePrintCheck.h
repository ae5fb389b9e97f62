#pragma once

#include "base/Result.h"
#include "grid/SheetFit.h"
#include "letters/LetterKind.h"

#include <QPageSize>
#include <QString>

#include <vector>

class Database;
class Sheet;

// One thing found wrong before the letters go out: what it is, the text the
// user reads, and the row of the account set it concerns, so that a window
// can open the input window on that row.
struct PrePrintFinding
{
    enum class Problem {
        NoCutOffDate,        // the engagement has no 业务年度 (cut-off date)
        NoAddress,           // a letter's addressee has no address
        NoZip,               // ... no postcode
        BadZip,              // ... a postcode that is not six digits
        NoReceiptor,         // ... no contact (联系人)
        NoNumber,            // a ticked balance without a letter number
        DuplicateNumber,     // two ticked balances with one letter number
        UnknownCounterparty, // a ticked balance whose counterparty is not in the master
        NoAmount,            // a ticked balance with neither receivable nor payable
        BankWithoutLines,    // a bank with no deposit, loan or item line: no letter
        TemplateUnreadable,  // the letter template could not be read: texts not checked
        CutText,             // a text that would be cut when the letter is printed
    };

    Problem problem = Problem::NoCutOffDate;
    QString text;
    // The table ("Project", "Client", "ARAP", "BankSaving", "BankLoan") and
    // the key of the row (ClientID, ARAPID, SavingID, LoanID; the Project
    // row's rowid); 0 when the finding concerns the table as a whole, and no
    // table when it concerns none. field: the column to look at, when there is one.
    QString table;
    qint64 recordId = 0;
    QString field;
    // For a cut text: where it stands in the letter sheet.
    int sheetCol = 0;
    int sheetRow = 0;

    friend bool operator==(const PrePrintFinding &, const PrePrintFinding &) = default;
};

using PrePrintFindings = std::vector<PrePrintFinding>;

// The check before sending (发函前检查): what would make a letter or its
// envelope wrong or missing, found in the account set and in the letters as
// they would print. Read-only: nothing in the account set or the sheets given
// changes. Fails only when the account set cannot be read (or the letters not
// made); everything wrong with the data itself is a finding.
namespace PrePrintCheck {

// The account set's rows: the cut-off date, and for counterparty letters the
// ticked balances and their counterparties, for bank letters the banks.
Result<PrePrintFindings> checkRecords(Database &db, LetterKind kind);

// The texts of generated letters that would still be cut on paper. letters:
// a sheet as the letter run leaves it (its first templateRows rows the
// template, each later letter starting at a manual page break); each cut text
// is told by the letter it belongs to.
Result<PrePrintFindings> checkPrinted(Database &db, LetterKind kind, const Sheet &letters, int templateRows,
                                      const QPageSize &paper);

// The step of checkPrinted after the cut texts are known: each told by the
// letter it stands in (the sheet row counted to the letter that starts at or
// above it).
Result<PrePrintFindings> cutFindings(Database &db, LetterKind kind, const Sheet &letters, int templateRows,
                                     const std::vector<SheetFit::CutText> &cuts);

// The same for the letters a template makes: they are generated into a copy
// of templateSheet (its first templateRows rows the template).
Result<PrePrintFindings> checkTemplate(Database &db, LetterKind kind, const Sheet &templateSheet, int templateRows,
                                       const QPageSize &paper);

// Everything, with the letter template of the program folder, as the letter
// windows open it (an unreadable template is a finding of its own).
Result<PrePrintFindings> run(Database &db, LetterKind kind, const QPageSize &paper = QPageSize(QPageSize::A4));

// "往来函证" or "银行函证".
QString kindName(LetterKind kind);
// "发函前检查发现 3 个问题。" / "发函前检查未发现问题。"
QString summary(std::size_t count);

} // namespace PrePrintCheck
