#include "import/XlsReader.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QHash>

#include <freexl.h>

#include <optional>

#ifndef Q_OS_WIN
#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVO_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TAVO_ASAN 1
#endif
#ifdef TAVO_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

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

// Which sheets a read takes: every sheet, the one at a place, or only the
// names.
struct Selection
{
    std::optional<int> sheet; // all when none
    bool cells = true;
};

QString tooMuchText(qint64 cap)
{
    return QStringLiteral("Excel 97–2003 工作簿中的文字超过 %1，不像正常的工作簿，没有读入。")
        .arg(LedgerFile::sizeText(cap));
}

// The workbook as freexl gives it, in this process. The cells of the string
// table's entries are one text each, however many cells show it.
Result<LedgerWorkbook> readWithFreexl(const QString &path, const LedgerLimits &limits, Selection selection)
{
    using R = Result<LedgerWorkbook>;
    const QByteArray nativePath = QFile::encodeName(path);
    Handle xls;
    // The names are in the workbook's header records, which the short parse
    // reads.
    const int opened = selection.cells ? freexl_open(nativePath.constData(), xls.out())
                                       : freexl_open_info(nativePath.constData(), xls.out());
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
        if (freexl_get_worksheet_name(xls.get(), sheet, &name) == FREEXL_OK && name)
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

#ifndef Q_OS_WIN

// The workbook through the pipe: every text once, then the rows as places
// in that list (0 for an empty cell). A text that many cells share in the
// child arrives as one text they share, not a copy for each.
QByteArray serialize(const Result<LedgerWorkbook> &result)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << result.ok();
    if (!result.ok()) {
        out << result.errorText() << qint32(result.errorCode());
        return bytes;
    }
    QHash<const QChar *, quint32> places;
    QStringList texts;
    for (const LedgerTable &sheet : result->sheets) {
        for (const QStringList &row : sheet.rows) {
            for (const QString &cell : row) {
                if (!cell.isEmpty() && !places.contains(cell.constData())) {
                    texts << cell;
                    places.insert(cell.constData(), quint32(texts.size()));
                }
            }
        }
    }
    out << texts << quint32(result->sheets.size());
    for (const LedgerTable &sheet : result->sheets) {
        out << sheet.sheetName << quint32(sheet.rows.size());
        for (const QStringList &row : sheet.rows) {
            out << quint32(row.size());
            for (const QString &cell : row)
                out << (cell.isEmpty() ? quint32(0) : places.value(cell.constData()));
        }
    }
    return bytes;
}

std::optional<Result<LedgerWorkbook>> deserialize(const QByteArray &bytes)
{
    using R = Result<LedgerWorkbook>;
    QDataStream in(bytes);
    bool ok = false;
    in >> ok;
    if (!ok) {
        QString text;
        qint32 code = 0;
        in >> text >> code;
        if (in.status() != QDataStream::Ok || text.isEmpty())
            return std::nullopt;
        return R::failure(text, code);
    }
    // Counts are read one item at a time, never reserved: a stream cut short
    // claims no memory for what it does not hold.
    quint32 count = 0;
    in >> count;
    QStringList texts;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString text;
        in >> text;
        texts.append(text);
    }
    LedgerWorkbook out;
    quint32 sheets = 0;
    in >> sheets;
    for (quint32 i = 0; i < sheets && in.status() == QDataStream::Ok; ++i) {
        LedgerTable table;
        quint32 rows = 0;
        in >> table.sheetName >> rows;
        for (quint32 r = 0; r < rows && in.status() == QDataStream::Ok; ++r) {
            quint32 cells = 0;
            in >> cells;
            QStringList row;
            for (quint32 c = 0; c < cells && in.status() == QDataStream::Ok; ++c) {
                quint32 place = 0;
                in >> place;
                if (place > quint32(texts.size()))
                    return std::nullopt;
                row.append(place ? texts[qsizetype(place) - 1] : QString());
            }
            table.rows.push_back(std::move(row));
        }
        out.sheets.push_back(std::move(table));
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return R(std::move(out));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

#endif

// The read, in a child process where there is fork().
Result<LedgerWorkbook> read(const QString &path, const LedgerLimits &limits, Selection selection)
{
    using R = Result<LedgerWorkbook>;
    if (const Result<> checked = LedgerFile::checkInputFile(path, limits); !checked)
        return R(checked.error());
#ifdef Q_OS_WIN
    return readWithFreexl(path, limits, selection);
#else
    // freexl trusts the lengths and offsets a file gives: a damaged or
    // hostile .xls can make it free memory it never allocated or read past
    // its buffers. It reads in a child process, so that such a file ends the
    // child, not the program with the user's unsaved work; the child hands
    // the cells back through a pipe.
    int fds[2];
    if (::pipe(fds) != 0)
        return R::failure(LedgerFile::cannotRead(path));
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return R::failure(LedgerFile::cannotRead(path));
    }
    if (child == 0) {
        ::close(fds[0]);
        // A fault in the child ends the child, nothing more: what the
        // program (or a fuzzer around it) does about its own crashes is not
        // for it.
        for (const int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
            std::signal(signal, SIG_DFL);
#ifdef TAVO_ASAN
        __sanitizer_set_death_callback(nullptr);
#endif
        // freexl counts a date out day by day: a file of crafted dates could
        // keep it busy for hours. A real workbook within the limits reads in
        // seconds; after two minutes the child is stopped and the file
        // refused like a damaged one.
        ::alarm(120);
        const bool written = writeAll(fds[1], serialize(readWithFreexl(path, limits, selection)));
        // No exit handlers: they belong to the parent.
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    // What the child may send: the cells' text within its cap, with room for
    // the sheet and row framing.
    const qint64 cap = limits.maxPartBytes + 16 * limits.maxCells + 16 * qint64(limits.maxRows) + 1024 * 1024;
    QByteArray bytes;
    bool tooMuch = false;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (bytes.size() + n > cap) {
            tooMuch = true;
            ::kill(child, SIGKILL);
            break;
        }
        bytes.append(buffer, n);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (tooMuch)
        return R::failure(tooMuchText(limits.maxPartBytes));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return R::failure(notAWorkbook(path));
    std::optional<R> result = deserialize(bytes);
    if (!result)
        return R::failure(notAWorkbook(path));
    return std::move(*result);
#endif
}

} // namespace

Result<LedgerWorkbook> readFile(const QString &path, const LedgerLimits &limits)
{
    return read(path, limits, {});
}

Result<QStringList> readSheetNames(const QString &path, const LedgerLimits &limits)
{
    const Result<LedgerWorkbook> book = read(path, limits, Selection{std::nullopt, false});
    if (!book)
        return Result<QStringList>(book.error());
    return book->sheetNames();
}

Result<LedgerTable> readSheet(const QString &path, int sheet, const LedgerLimits &limits)
{
    Result<LedgerWorkbook> book = read(path, limits, Selection{sheet, true});
    if (!book)
        return Result<LedgerTable>(book.error());
    if (book->sheets.size() != 1)
        return Result<LedgerTable>::failure(notAWorkbook(path));
    return std::move(book->sheets.front());
}

} // namespace XlsReader
