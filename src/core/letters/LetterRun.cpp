#include "letters/LetterRun.h"

#include "data/BankItemTables.h"
#include "data/Database.h"
#include "data/Savepoint.h"
#include "data/Statements.h"
#include "grid/PageLayout.h"
#include "grid/Sheet.h"
#include "grid/SheetFit.h"
#include "letters/BankLetterLines.h"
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

void note(std::vector<LetterRun::Letter> *made, const MergeMaps &maps)
{
    if (made)
        made->push_back({maps.MergeText(QStringLiteral("{发函编号}")), maps.MergeText(QStringLiteral("{客户名称}"))});
}

RunResult runCounterparties(TemplateBlock &block, Database &db, MergeMaps &maps, std::vector<LetterRun::Letter> *letters,
                            const LetterRun::Filter *filter)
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
        if (filter && !(*filter)(rs.value(0).toLongLong(), maps.record()))
            continue;
        const bool firstLetter = block.rowsInUse() == block.templateRows();
        const Result<> appended = block.appendCopy(0, maps);
        if (!appended)
            return appended.error();
        note(letters, maps);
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

RunResult runBanks(TemplateBlock &block, Database &db, MergeMaps &maps, std::vector<LetterRun::Letter> *letters,
                   const LetterRun::Filter *filter)
{
    // One read transaction for the run: every bank's letter reads the
    // account set as it stood at the start, and the many small queries do
    // not each take and drop the file's lock. Without it (a failure to
    // begin) the run reads all the same.
    const Database::Savepoint reading(db, QStringLiteral("bank_letters"));
    Sheet &sheet = block.sheet();
    Recordset banks = db.openRecordset(LetterRun::bankQuery(db));
    if (!banks.isOpen())
        return RunResult::failure(banks.openResult().errorText());
    RecordFields bankFields(RecordFields::Layout::Bank);
    BankLetterLines lines(sheet, block.templateRows(), db);
    if (Result<> loaded = lines.load(); !loaded)
        return RunResult::failure(loaded.errorText());
    int idColumn = -1;
    int made = 0;
    LetterFitting fitting(sheet);
    for (int n = 1; !banks.eof(); banks.moveNext(), ++n) {
        if (!bankFields.isBound()) {
            Result<> bound = banks.requireFields({QStringLiteral("ClientID")});
            if (bound)
                bound = bankFields.bind(banks);
            if (!bound)
                return RunResult::failure(bound.errorText());
            idColumn = banks.fieldIndex(QStringLiteral("ClientID"));
        }
        maps.record().clear();
        const qint64 bankId = banks.value(idColumn).toLongLong();
        bankFields.fill(maps.record(), banks, n);
        if (filter && !(*filter)(bankId, maps.record()))
            continue;
        lines.select(bankId);
        const QString heading = maps.MergeText(bankHeading());

        const bool firstLetter = block.rowsInUse() == block.templateRows();
        const Result<> appended = block.appendCopy(lines.extraRows(), maps);
        if (!appended)
            return appended.error();
        note(letters, maps);
        if (!firstLetter)
            sheet.setRowPageBreak(block.lastCopyStart(), true);
        ++made;

        const Result<std::vector<LetterPager::Table>> tables = lines.expand(block, block.lastCopyStart(), maps);
        if (!tables)
            return RunResult::failure(tables.errorText());
        const Result<> fitted = fitting.fit(block, block.lastCopyStart(), *tables, heading);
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

QString LetterRun::bankQuery(Database &db)
{
    return Statements::bankSelection(Statements::BankLetterHead, BankItemTables::lineConditions(db));
}

RunResult LetterRun::Generate1(LetterKind kind, Sheet &sheet, int maxRowLetter, Database &db)
{
    MergeMaps maps;
    return Generate1(kind, sheet, maxRowLetter, db, maps);
}

RunResult LetterRun::Generate1(LetterKind kind, Sheet &sheet, int maxRowLetter, Database &db, MergeMaps &maps)
{
    try {
        return generate(kind, sheet, maxRowLetter, db, maps, nullptr, nullptr);
    } catch (const std::bad_alloc &) {
        return outOfMemoryFailure();
    }
}

RunResult LetterRun::Generate1(LetterKind kind, Sheet &sheet, int maxRowLetter, Database &db, MergeMaps &maps,
                               std::vector<Letter> &made)
{
    return Generate1(kind, sheet, maxRowLetter, db, maps, made, Filter());
}

RunResult LetterRun::Generate1(LetterKind kind, Sheet &sheet, int maxRowLetter, Database &db, MergeMaps &maps,
                               std::vector<Letter> &made, const Filter &filter)
{
    made.clear();
    try {
        return generate(kind, sheet, maxRowLetter, db, maps, &made, filter ? &filter : nullptr);
    } catch (const std::bad_alloc &) {
        return outOfMemoryFailure();
    }
}

RunResult LetterRun::generate(LetterKind kind, Sheet &sheet, int maxRowLetter, Database &db, MergeMaps &maps,
                              std::vector<Letter> *made, const Filter *filter)
{
    maps.engagement().clear();
    if (maxRowLetter < 1)
        return RunResult::failure(emptyTemplateText());
    const Sheet::UpdateGuard repaintOff(sheet);
    TemplateBlock block(sheet, maxRowLetter);
    const Result<> begun = RunSteps::begin(block, db, maps, LetterExtraColumns, LetterLastColumnUnits);
    if (!begun)
        return RunResult::failure(begun.errorText());

    const RunResult run = kind == LetterKind::Bank ? runBanks(block, db, maps, made, filter)
                                                     : runCounterparties(block, db, maps, made, filter);
    if (!run)
        return run;

    RunSteps::finish(block, 0);
    return run;
}
