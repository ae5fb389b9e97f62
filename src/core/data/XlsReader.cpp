#include "data/XlsReader.h"

#include <QDir>
#include <QFile>

#include <freexl.h>

namespace XlsReader {

namespace {

QString notAWorkbook(const QString &path)
{
    return QStringLiteral("不是 Excel 97–2003 工作簿，或文件已损坏：%1。").arg(QDir::toNativeSeparators(path));
}

const QString Encrypted =
    QStringLiteral("Excel 工作簿设有打开密码（已加密），无法读入。请在 Excel 中去掉密码、另存后再试。");

// A compound file without a workbook stream: what Office writes for an
// encrypted .xlsx, or a Word or PowerPoint document.
const QString NoWorkbookStream = QStringLiteral(
    "文件中没有 Excel 工作簿：可能是设有打开密码的工作簿，或别的 Office 文件（如 Word 文档）。");

// freexl gives up on a sheet whose cells would take more memory than it
// allows itself, and then hands back no workbook at all.
const QString Unreasonable =
    QStringLiteral("Excel 97–2003 工作簿已损坏，或其中的工作表大得不合常理，没有读入。");

const QString BadCharacters =
    QStringLiteral("Excel 97–2003 工作簿中有文字无法按工作簿的字符集转换，没有读入。");

QString brokenSheet(const QString &name)
{
    return QStringLiteral("Excel 97–2003 工作簿已损坏：其中的工作表“%1”无法读取。").arg(name);
}

// freexl wants its handle closed even when opening failed.
class Handle
{
public:
    ~Handle() { freexl_close(m_handle); }
    const void **out() { return &m_handle; }
    const void *get() const { return m_handle; }

private:
    const void *m_handle = nullptr;
};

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

Result<LedgerWorkbook> readFile(const QString &path, const LedgerLimits &limits)
{
    using R = Result<LedgerWorkbook>;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return R::failure(LedgerFile::cannotRead(path));
        if (file.size() > limits.maxInputBytes)
            return R::failure(LedgerFile::tooLargeFile(file.size(), limits.maxInputBytes));
    }

    const QByteArray nativePath = QFile::encodeName(path);
    Handle xls;
    const int opened = freexl_open(nativePath.constData(), xls.out());
    if (opened != FREEXL_OK) {
        // Past the password mark the records of an encrypted workbook are
        // noise, which the full parse may stumble over; the short parse
        // that only looks at the workbook's header records still sees the
        // mark.
        Handle header;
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

    LedgerWorkbook out;
    qint64 cells = 0;
    for (unsigned int index = 0; index < sheetCount; ++index) {
        const auto sheet = static_cast<unsigned short>(index);
        LedgerTable table;
        const char *name = nullptr;
        if (freexl_get_worksheet_name(xls.get(), sheet, &name) == FREEXL_OK && name)
            table.sheetName = QString::fromUtf8(name);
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
                const QString text = cellText(value);
                if (text.isEmpty())
                    continue;
                if (text.size() > limits.maxFieldChars)
                    return R::failure(LedgerFile::tooLongField(int(row) + 1, limits.maxFieldChars));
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

} // namespace XlsReader
