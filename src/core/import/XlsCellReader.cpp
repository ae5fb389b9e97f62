#include "import/XlsCellReader.h"

#include "import/XlsEmptyTextMender.h"
#include "import/XlsFreexlHandle.h"
#include "import/XlsMessages.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <freexl.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace XlsReader::detail {

namespace {

QString openFailure(int code, const QString &path)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return LedgerFile::cannotRead(path);
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return NoWorkbookStream;
    case FREEXL_INSUFFICIENT_MEMORY:
    case FREEXL_CRAFTED_FILE: return Unreasonable;
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET: return BadCharacters;
    default: return notAWorkbook(path);
    }
}

QString cellText(const FreeXL_CellValue &value)
{
    switch (value.type) {
    case FREEXL_CELL_INT: return QString::number(value.value.int_value);
    case FREEXL_CELL_DOUBLE: return LedgerFile::numberText(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME: return QString::fromUtf8(value.value.text_value);
    // "2024-01-15 10:30:00": a ledger's dates are days.
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME: return QString::fromUtf8(value.value.text_value).left(10);
    default: return {};
    }
}

} // namespace

Result<LedgerWorkbook> readWithFreexl(const QString &path, const LedgerLimits &limits, Selection selection,
                                      const QString &scratch)
{
    using R = Result<LedgerWorkbook>;
    const QByteArray nativePath = QFile::encodeName(path);
    FreexlHandle xls;
    // The names are in the workbook's header records, which the short parse
    // reads.
    const auto open = [&](const QByteArray &file) {
        return selection.cells ? freexl_open(file.constData(), xls.out()) : freexl_open_info(file.constData(), xls.out());
    };
    int opened = open(nativePath);
    std::vector<int> unnamedSheets;
    if (opened == FREEXL_OK && !xls.get()) {
        if (std::optional<MendedCopy> mended = mendedCopy(path, scratch)) {
            xls.close();
            opened = open(QFile::encodeName(mended->path));
            unnamedSheets = std::move(mended->unnamedSheets);
        }
    }
    if (opened != FREEXL_OK) {
        // Past the password mark the records of an encrypted workbook are
        // noise, which the full parse may stumble over; the short parse
        // that only looks at the workbook's header records still sees the
        // mark.
        FreexlHandle header;
        unsigned int password = 0;
        if (freexl_open_info(nativePath.constData(), header.out()) == FREEXL_OK && header.get()
            && freexl_get_info(header.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK
            && password == FREEXL_BIFF_OBFUSCATED)
            return R::failure(Encrypted);
        return R::failure(openFailure(opened, path));
    }
    // A file freexl takes for crafted to exhaust memory opens "fine" with no
    // handle.
    if (!xls.get())
        return R::failure(Unreasonable);

    unsigned int password = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK
        && password == FREEXL_BIFF_OBFUSCATED)
        return R::failure(Encrypted);
    unsigned int sheetCount = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK)
        return R::failure(notAWorkbook(path));
    if (sheetCount == 0)
        return R::failure(QStringLiteral("Excel 工作簿中没有工作表。"));
    if (sheetCount > 0xFFFF)
        return R::failure(notAWorkbook(path));

    if (selection.sheet && (*selection.sheet < 0 || unsigned(*selection.sheet) >= sheetCount))
        return R::failure(LedgerFile::noSuchSheet(*selection.sheet, sheetCount));

    LedgerWorkbook out;
    qint64 cells = 0;
    // The text of all cells together. A text of the string table is made
    // once and shared by the cells that show it, and counted once.
    qint64 textBytes = 0;
    QHash<const char *, QString> sharedTexts;
    for (unsigned int index = 0; index < sheetCount; ++index) {
        if (selection.sheet && index != unsigned(*selection.sheet))
            continue;
        const auto sheet = static_cast<unsigned short>(index);
        LedgerTable table;
        const char *name = nullptr;
        if (freexl_get_worksheet_name(xls.get(), sheet, &name) == FREEXL_OK && name
            && std::find(unnamedSheets.cbegin(), unnamedSheets.cend(), int(index)) == unnamedSheets.cend())
            table.sheetName = QString::fromUtf8(name);
        if (!selection.cells) {
            out.sheets.push_back(std::move(table));
            continue;
        }
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(xls.get(), sheet) != FREEXL_OK
            || freexl_worksheet_dimensions(xls.get(), &rows, &columns) != FREEXL_OK)
            return R::failure(brokenSheet(table.sheetName));
        // The size the sheet claims is what the loop below walks: it is
        // judged before a single cell is read. The cells are counted as
        // claimed, the empty ones inside the claim too.
        if (rows > unsigned(limits.maxRows))
            return R::failure(LedgerFile::tooManyRows(limits.maxRows));
        if (columns > limits.maxColumns)
            return R::failure(LedgerFile::tooManyColumns(limits.maxColumns));
        cells += qint64(rows) * columns;
        if (cells > limits.maxCells)
            return R::failure(LedgerFile::tooManyCells(limits.maxCells));

        table.rows.resize(rows);
        size_t usedRows = 0;
        for (unsigned int row = 0; row < rows; ++row) {
            QStringList &line = table.rows[row];
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue value{};
                if (freexl_get_cell_value(xls.get(), row, column, &value) != FREEXL_OK)
                    return R::failure(brokenSheet(table.sheetName));
                const bool shared = value.type == FREEXL_CELL_SST_TEXT && value.value.text_value;
                const auto known = shared ? sharedTexts.constFind(value.value.text_value) : sharedTexts.constEnd();
                const bool made = known == sharedTexts.constEnd();
                const QString text = made ? cellText(value) : *known;
                if (text.isEmpty())
                    continue;
                if (text.size() > limits.maxFieldChars)
                    return R::failure(LedgerFile::tooLongField(int(row) + 1, limits.maxFieldChars));
                if (made) {
                    textBytes += text.size() * qint64(sizeof(QChar));
                    if (textBytes > limits.maxPartBytes)
                        return R::failure(tooMuchText(limits.maxPartBytes));
                    if (shared)
                        sharedTexts.insert(value.value.text_value, text);
                }
                // Ragged: a row holds cells up to its last one with a value.
                if (line.size() < column)
                    line.resize(column);
                line.append(text);
            }
            if (!line.isEmpty())
                usedRows = size_t(row) + 1;
        }
        // Rows past the last value (formatted but empty) are no rows, as
        // in a workbook of the newer format.
        table.rows.resize(usedRows);
        out.sheets.push_back(std::move(table));
    }
    return out;
}

} // namespace XlsReader::detail
