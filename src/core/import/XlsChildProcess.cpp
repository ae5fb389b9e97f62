#include "import/XlsChildProcess.h"

#include "import/XlsMessages.h"

#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <utility>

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

namespace XlsReader::detail {

#ifndef Q_OS_WIN

namespace {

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

} // namespace

#endif

Result<LedgerWorkbook> read(const QString &path, const LedgerLimits &limits, Selection selection)
{
    using R = Result<LedgerWorkbook>;
    if (const Result<> checked = LedgerFile::checkInputFile(path, limits); !checked)
        return R(checked.error());
    // Where a mended copy of the workbook goes; removed with all it holds
    // when the read is over, however the reading ended.
    const QTemporaryDir scratch;
    const QString scratchPath = scratch.isValid() ? scratch.path() : QString();
#ifdef Q_OS_WIN
    return readWithFreexl(path, limits, selection, scratchPath);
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
        const bool written = writeAll(fds[1], serialize(readWithFreexl(path, limits, selection, scratchPath)));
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

} // namespace XlsReader::detail
