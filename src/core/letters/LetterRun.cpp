#include "letters/LetterRun.h"

#include "data/Database.h"
#include "data/Statements.h"
#include "grid/PageLayout.h"
#include "grid/Sheet.h"
#include "grid/SheetFit.h"
#include "letters/LetterPager.h"
#include "letters/MergeMaps.h"
#include "letters/RecordFields.h"
#include "letters/RunSteps.h"
#include "letters/TemplateBlock.h"

#include <new>

namespace {

// Extra columns after the used area and the width of the last one.
constexpr int LetterExtraColumns = 1;
constexpr double LetterLastColumnUnits = 4.0;

// What heads the continuation pages of a letter.
QString counterpartyHeading()
{
    return QStringLiteral("编号：{发函编号}　　{客户名称}（续）");
}

QString bankHeading()
{
    return QStringLiteral("编号：{发函编号}　　致：{客户名称}（续）");
}

// Makes a finished letter print whole: its rows as tall as their wrapped
// texts, and split over pages that say whose they are when it is longer
// than one.
struct LetterFitting
{
    SheetFit::RowGrower rows;
    LetterPager pager;

    explicit LetterFitting(Sheet &sheet) : rows(sheet), pager(PageLayout(sheet).cellAreaHeight()) {}

    Result<> fit(TemplateBlock &block, int first, const std::vector<LetterPager::Table> &tables, const QString &heading)
    {
        rows.grow(first, block.rowsInUse());
        return pager.paginate(block, first, tables, heading);
    }
};

QString emptyTemplateText()
{
    return QStringLiteral("信件模版没有任何行，无法生成信件。");
}

RunResult runCounterparties(TemplateBlock &block, Database &db, MergeMaps &maps)
{
    LetterFitting fitting(block.sheet());
    Recordset rs = db.openRecordset(LetterRun::counterpartyQuery());
    if (!rs.isOpen())
        return RunResult::failure(rs.openResult().errorText());
    RecordFields fields(RecordFields::Layout::CounterpartyLetter);
    int made = 0;
    for (; !rs.eof(); rs.moveNext()) {
        const Result<> filled = RunSteps::fillRecord(fields, rs, maps);
        if (!filled)
            return RunResult::failure(filled.errorText());
        const bool firstLetter = block.rowsInUse() == block.templateRows();
        const Result<> appended = block.appendCopy(0, maps);
        if (!appended)
            return appended.error();
        if (!firstLetter)
            block.sheet().setRowPageBreak(block.lastCopyStart(), true);
        const Result<> fitted =
            fitting.fit(block, block.lastCopyStart(), {}, maps.MergeText(counterpartyHeading()));
        if (!fitted)
            return fitted.error();
        ++made;
    }
    return made;
}

// Turns the marker row at row into one line per record of rs (count lines, the
// marker row being the last of them before the insertion), or into the note
// noneText across the used columns when rs is empty.
Result<> expandLines(TemplateBlock &block, int row, Recordset &rs, int count, RecordFields &fields,
                     const QString &noneText, MergeMaps &maps)
{
    Sheet &sheet = block.sheet();
    const int columns = sheet.columnCount();
    if (rs.recordCount() == 0) {
        if (columns - 2 >= 1)
            sheet.addCellSpan(2, row, columns - 2, 1);
        sheet.setCellText(2, row, noneText);
        // The cells under the note still hold the line's placeholders; they
        // are not seen, but would travel into copies and exports.
        for (int c = 3; c < columns; ++c)
            sheet.setCellText(c, row, QString());
        sheet.setCellText(1, row, QString());
        return {};
    }
    if (count > 1)
        sheet.insertRows(row, count - 1);
    const int marker = row + count - 1;
    const std::vector<SheetSpan> spans = sheet.spansInRows(marker, marker);
    for (int r = row; r <= marker; ++r) {
        if (r != marker) {
            sheet.copyRowRange(marker, marker, r);
            for (const SheetSpan &s : spans)
                sheet.addCellSpan(s.col, r, s.cols, s.rows);
        }
        sheet.setCellText(1, r, QString());
    }
    rs.moveFirst();
    for (int r = row; r <= marker && !rs.eof(); ++r, rs.moveNext()) {
        const Result<> filled = RunSteps::fillRecord(fields, rs, maps);
        if (!filled)
            return filled;
        block.mergeRow(r, maps);
    }
    return {};
}

RunResult runBanks(TemplateBlock &block, Database &db, MergeMaps &maps)
{
    Sheet &sheet = block.sheet();
    const int t = block.templateRows();
    Recordset banks = db.openRecordset(LetterRun::bankQuery());
    if (!banks.isOpen())
        return RunResult::failure(banks.openResult().errorText());
    RecordFields bankFields(RecordFields::Layout::Bank);
    RecordFields depositFields(RecordFields::Layout::Deposit);
    RecordFields loanFields(RecordFields::Layout::Loan);
    const QString depositMarker = LetterRun::depositMarker();
    const QString loanMarker = LetterRun::loanMarker();
    int idColumn = -1;
    int made = 0;
    LetterFitting fitting(sheet);
    int n = 0;
    for (; !banks.eof(); banks.moveNext()) {
        ++n;
        if (!bankFields.isBound()) {
            Result<> bound = banks.requireFields({QStringLiteral("ClientID")});
            if (bound)
                bound = bankFields.bind(banks);
            if (!bound)
                return RunResult::failure(bound.errorText());
            idColumn = banks.fieldIndex(QStringLiteral("ClientID"));
        }
        maps.record().clear();
        const QVariant bankId = banks.value(idColumn);
        Recordset deposits =
            db.openRecordset(QString::fromUtf8(Statements::SelectBankSavingLines), {bankId});
        if (!deposits.isOpen())
            return RunResult::failure(deposits.openResult().errorText());
        Recordset loans = db.openRecordset(QString::fromUtf8(Statements::SelectBankLoanLines), {bankId});
        if (!loans.isOpen())
            return RunResult::failure(loans.openResult().errorText());
        const int d = std::max(1, deposits.recordCount());
        const int l = std::max(1, loans.recordCount());
        bankFields.fill(maps.record(), banks, n);
        const QString heading = maps.MergeText(bankHeading());

        // One row per deposit and loan line; the template has one of each.
        const int extra = d + l - 2;
        const bool firstLetter = block.rowsInUse() == t;
        const Result<> appended = block.appendCopy(extra, maps);
        if (!appended)
            return appended.error();
        if (!firstLetter)
            sheet.setRowPageBreak(block.lastCopyStart(), true);
        ++made;

        // The marker rows, found in the merged copy; the lowest of each counts.
        int depositRow = 0;
        int loanRow = 0;
        for (int r = block.lastCopyStart(); r < block.lastCopyStart() + t; ++r) {
            const QString marker = sheet.cellText(1, r).trimmed();
            if (marker == depositMarker)
                depositRow = r;
            else if (marker == loanMarker)
                loanRow = r;
        }
        if (depositRow > 0) {
            // The deposit lines push a loan marker below them further down.
            if (loanRow > depositRow)
                loanRow += d - 1;
            const Result<> r =
                expandLines(block, depositRow, deposits, d, depositFields, LetterRun::noDepositText(), maps);
            if (!r)
                return RunResult::failure(r.errorText());
        }
        if (loanRow > 0) {
            const Result<> r = expandLines(block, loanRow, loans, l, loanFields, LetterRun::noLoanText(), maps);
            if (!r)
                return RunResult::failure(r.errorText());
        }
        // Each table's header is the row above its first line.
        std::vector<LetterPager::Table> tables;
        if (depositRow > 0)
            tables.push_back({depositRow - 1, depositRow, depositRow + d - 1});
        if (loanRow > 0)
            tables.push_back({loanRow - 1, loanRow, loanRow + l - 1});
        const Result<> fitted = fitting.fit(block, block.lastCopyStart(), tables, heading);
        if (!fitted)
            return RunResult::failure(fitted.errorText());
    }
    return made;
}

} // namespace

QString LetterRun::counterpartyQuery()
{
    return QString::fromUtf8(Statements::SelectLetterARAP);
}

QString LetterRun::bankQuery()
{
    return QString::fromUtf8(Statements::SelectLetterBanks) + QString::fromUtf8(Statements::BankOrder);
}

RunResult LetterRun::Generate1(LetterKind kind, Sheet &sheet, int maxRowLetter, Database &db)
{
    MergeMaps maps;
    return Generate1(kind, sheet, maxRowLetter, db, maps);
}

RunResult LetterRun::Generate1(LetterKind kind, Sheet &sheet, int maxRowLetter, Database &db, MergeMaps &maps)
{
    try {
        return generate(kind, sheet, maxRowLetter, db, maps);
    } catch (const std::bad_alloc &) {
        return outOfMemoryFailure();
    }
}

RunResult LetterRun::generate(LetterKind kind, Sheet &sheet, int maxRowLetter, Database &db, MergeMaps &maps)
{
    maps.engagement().clear();
    if (maxRowLetter < 1)
        return RunResult::failure(emptyTemplateText());
    const Sheet::UpdateGuard repaintOff(sheet);
    TemplateBlock block(sheet, maxRowLetter);
    const Result<> begun = RunSteps::begin(block, db, maps, LetterExtraColumns, LetterLastColumnUnits);
    if (!begun)
        return RunResult::failure(begun.errorText());

    const RunResult run = kind == LetterKind::Bank ? runBanks(block, db, maps) : runCounterparties(block, db, maps);
    if (!run)
        return run;

    RunSteps::finish(block, 0);
    return run;
}
