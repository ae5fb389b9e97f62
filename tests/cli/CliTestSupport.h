#pragma once

// Running tavohz-cli as a user runs it, under the bounds every run must keep,
// and reading back what it wrote with the tools a user would use.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

namespace CliTestSupport {

struct Outcome
{
    int exitCode = -1; // -1: killed, crashed or still running after two minutes
    QString out;
    QString err;
};

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool AddressSanitizer = true;
#else
inline constexpr bool AddressSanitizer = false;
#endif
#else
inline constexpr bool AddressSanitizer = false;
#endif

// What the tool may use on any input, hostile or not: a gigabyte of memory
// and twenty seconds of processor time. The kernel enforces both, so a run
// that would exceed them dies instead of passing slowly.
inline constexpr rlim_t MemoryCap = 1024ull * 1024 * 1024;
inline constexpr rlim_t CpuSecondsCap = 20;

inline Outcome runCli(const QStringList &args)
{
    QProcess p;
    p.setProgram(QString::fromUtf8(TAVO_PROGRAM_DIR) + QStringLiteral("/tavohz-cli"));
    p.setArguments(args);
    p.setChildProcessModifier([] {
        const rlimit cpu{CpuSecondsCap, CpuSecondsCap};
        setrlimit(RLIMIT_CPU, &cpu);
        // AddressSanitizer reserves terabytes of address space for its shadow
        // memory; there the peak resident size is checked after the run instead.
        if (!AddressSanitizer) {
            const rlimit as{MemoryCap, MemoryCap};
            setrlimit(RLIMIT_AS, &as);
        }
    });
    p.start();
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The largest resident size any finished child of this process reached, in bytes.
inline qint64 largestChildBytes()
{
    rusage children{};
    if (getrusage(RUSAGE_CHILDREN, &children) != 0)
        return -1;
    return qint64(children.ru_maxrss) * 1024; // kilobytes on Linux
}

// The text of one page (from 1) or of the whole file, as pdftotext reads it;
// with layout, in the columns of the page.
inline QString pdfText(const QString &path, int page = 0, bool layout = false)
{
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    args << path << "-";
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One line of pdfinfo ("Pages", "Title", ...), or "".
inline QString pdfInfo(const QString &path, const QString &key)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(60000);
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(key + u':'))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

inline int pdfPages(const QString &path)
{
    bool ok = false;
    const int pages = pdfInfo(path, QStringLiteral("Pages")).toInt(&ok);
    return ok ? pages : -1;
}

// One entry of a zip file (an xlsx part), as text.
inline QString unzipEntry(const QString &path, const QString &entry)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, entry});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace CliTestSupport
