// Text tables (.csv, .txt): arbitrary bytes into the reader. A refusal must
// say why; a table it reads, written back as quoted UTF-8 with the delimiter
// it found, must read back the same; every cell goes through the amount
// parser, which must accept or refuse with a message; the header is read and
// the rows taken as each kind of import takes them, which must keep its
// promises: captions one per column, a proposed column inside the sheet,
// every skipped row with a reason, a merged row pointing at an earlier one.
#include "import/CsvReader.h"
#include "import/LedgerAmount.h"
#include "import/LedgerHeader.h"
#include "import/LedgerRows.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

QByteArray quoted(const LedgerTable &table, QChar delimiter)
{
    QString text;
    for (const QStringList &row : table.rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i)
                text += delimiter;
            text += u'"' + QString(row[i]).replace(u'"', QLatin1String("\"\"")) + u'"';
        }
        text += QLatin1String("\r\n");
    }
    return "\xEF\xBB\xBF" + text.toUtf8();
}

void readAsEveryKind(const LedgerTable &table)
{
    for (ImportKind kind : {ImportKind::Receivable, ImportKind::Deposits, ImportKind::Loans}) {
        const LedgerHeader::Proposal p = LedgerHeader::propose(table, kind);
        if (p.captions.size() > table.columnCount() || p.headerRow < p.firstHeaderRow)
            fail("captions or header rows out of the sheet");
        for (const auto &[key, column] : p.mapping.columns)
            if (column >= table.columnCount())
                fail("a proposed column outside the sheet");
        const std::vector<ImportRow> rows = LedgerRows::read(table, p.headerRow, kind, p.mapping);
        for (const ImportRow &row : rows) {
            if (row.isSkipped() && row.problemText().isEmpty())
                fail("a row skipped without a reason");
            if (row.isMerged() && row.mergedInto >= row.sourceRow)
                fail("a row merged into a later one");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    LedgerLimits limits;
    limits.maxCells = 20000;
    limits.maxFieldChars = 20000;
    const Result<CsvReader::Text> first = CsvReader::readBytes(bytes, limits);
    if (!first) {
        if (first.errorText().isEmpty())
            fail("refused without a message");
        return 0;
    }
    qint64 cells = 0;
    for (const QStringList &row : first->table.rows) {
        cells += row.size();
        for (const QString &cell : row) {
            if (cell.size() > limits.maxFieldChars)
                fail("a cell over the limit");
            const auto amount = LedgerAmount::parse(cell);
            if (!amount && amount.errorText().isEmpty())
                fail("amount refused without a message");
        }
    }
    if (cells > limits.maxCells)
        fail("more cells than the limit");
    readAsEveryKind(first->table);

    // Only UTF-8 decodes to text that UTF-8 writes back unchanged.
    if (first->encoding != CsvReader::Encoding::Utf8)
        return 0;
    const Result<CsvReader::Text> second = CsvReader::readBytes(quoted(first->table, first->delimiter), limits);
    if (!second)
        fail("the table written back is refused");
    if (second->delimiter == first->delimiter && second->table.rows != first->table.rows)
        fail("the table written back reads differently");
    return 0;
}
