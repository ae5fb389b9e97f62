#include "letters/EnvelopeRun.h"

#include "data/BankItemTables.h"
#include "data/Database.h"
#include "data/Statements.h"
#include "grid/PageLayout.h"
#include "grid/PaperSizes.h"
#include "grid/Sheet.h"
#include "letters/MergeMaps.h"
#include "letters/RecordFields.h"
#include "letters/RunSteps.h"
#include "letters/TemplateBlock.h"

#include <new>

namespace {

// One empty column of ordinary width and one narrow column after the used area.
constexpr int EnvelopeExtraColumns = 2;
constexpr double EnvelopeLastColumnUnits = 2.0;

QString emptyTemplateText()
{
    return QStringLiteral("信封模版没有任何行，无法生成信封。");
}

} // namespace

QString EnvelopeRun::counterpartyQuery()
{
    return QString::fromUtf8(Statements::SelectEnvelopeARAP);
}

QString EnvelopeRun::bankQuery(Database &db)
{
    return Statements::bankSelection(Statements::BankEnvelopeHead, BankItemTables::lineConditions(db));
}

RunResult EnvelopeRun::Generate2(LetterKind kind, Sheet &sheet, int maxRowEnv, Database &db,
                                 const PageLengthRows &pageLength)
{
    MergeMaps maps;
    return Generate2(kind, sheet, maxRowEnv, db, maps, pageLength);
}

RunResult EnvelopeRun::Generate2(LetterKind kind, Sheet &sheet, int maxRowEnv, Database &db, MergeMaps &maps,
                                 const PageLengthRows &pageLength)
{
    try {
        return generate(kind, sheet, maxRowEnv, db, maps, pageLength, nullptr);
    } catch (const std::bad_alloc &) {
        return outOfMemoryFailure();
    }
}

RunResult EnvelopeRun::Generate2(LetterKind kind, Sheet &sheet, int maxRowEnv, Database &db, MergeMaps &maps,
                                 const PageLengthRows &pageLength, std::vector<LetterRun::Letter> &made)
{
    made.clear();
    try {
        return generate(kind, sheet, maxRowEnv, db, maps, pageLength, &made);
    } catch (const std::bad_alloc &) {
        return outOfMemoryFailure();
    }
}

RunResult EnvelopeRun::generate(LetterKind kind, Sheet &sheet, int maxRowEnv, Database &db, MergeMaps &maps,
                                const PageLengthRows &pageLength, std::vector<LetterRun::Letter> *made)
{
    maps.engagement().clear();
    if (maxRowEnv < 1)
        return RunResult::failure(emptyTemplateText());
    const Sheet::UpdateGuard repaintOff(sheet);
    TemplateBlock block(sheet, maxRowEnv);
    const Result<> begun = RunSteps::begin(block, db, maps, EnvelopeExtraColumns, EnvelopeLastColumnUnits);
    if (!begun)
        return RunResult::failure(begun.errorText());

    const bool bank = kind == LetterKind::Bank;
    Recordset rs = db.openRecordset(bank ? bankQuery(db) : counterpartyQuery());
    if (!rs.isOpen())
        return RunResult::failure(rs.openResult().errorText());
    RecordFields fields(bank ? RecordFields::Layout::BankEnvelope : RecordFields::Layout::CounterpartyEnvelope);
    int count = 0;
    for (; !rs.eof(); rs.moveNext()) {
        const Result<> filled = RunSteps::fillRecord(fields, rs, maps, count + 1);
        if (!filled)
            return RunResult::failure(filled.errorText());
        const Result<> appended = block.appendCopy(0, maps);
        if (!appended)
            return appended.error();
        if (made)
            made->push_back(
                {maps.MergeText(QStringLiteral("{发函编号}")), maps.MergeText(QStringLiteral("{客户名称}"))});
        ++count;
    }

    RunSteps::finish(block, 1); // one empty row after the last envelope
    setPageBreaks(sheet, maxRowEnv, envelopePageLength(sheet, maxRowEnv, pageLength));
    return count;
}

int EnvelopeRun::printedPageLength(const Sheet &sheet)
{
    return PageLayout(sheet).pageLengthInRows();
}

int EnvelopeRun::envelopePageLength(const Sheet &sheet, int templateRows, const PageLengthRows &pageLength)
{
    // An envelope is a sheet of paper of its own: one to a page, whatever
    // room the page would leave for another.
    if (PaperSizes::isEnvelope(sheet.printSettings().paper))
        return templateRows;
    return pageLength ? pageLength(sheet) : 0;
}

std::vector<int> EnvelopeRun::setPageBreaks(Sheet &sheet, int templateRows, int pageLengthRows)
{
    std::vector<int> rows;
    if (templateRows < 1 || pageLengthRows < templateRows)
        return rows;
    const int p = pageLengthRows / templateRows * templateRows;
    // A break goes before an envelope only: the empty row after the last
    // envelope never starts a page of its own.
    const int n = sheet.rowCount();
    const int lastUsed = sheet.lastUsedRow(true);
    for (qint64 r = qint64(templateRows) + p; r + 1 <= std::min(n - 1, lastUsed); r += p) {
        sheet.setRowPageBreak(int(r + 1), true);
        rows.push_back(int(r + 1));
    }
    return rows;
}
