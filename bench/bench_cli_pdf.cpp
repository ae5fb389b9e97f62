// Letters to PDF as the auditor runs it, end to end, against LibreOffice in
// the same run. Ours: `tavohz-cli letters … --out letters.pdf` on 10,000, on
// 50,000 and on 1,000 counterparty letters, from process start to exit
// (reading the account set, making the letters, drawing and writing every
// page). Theirs: LibreOffice converting the 1,000 letters, exported by
// tavohz-cli as a workbook, to PDF (`soffice --headless --convert-to pdf`,
// its profile set up by a first conversion outside the timing). LibreOffice
// gets 1,000: on the workbook of 10,000 (one sheet, 10,000 page breaks,
// every letter's merged cells) it slows down page by page, to about a quarter
// of its speed on 1,000, and the comparison is with its best. Reported:
// pages per second of each and their ratio (target: at least 8x, and 2,000
// pages/s on an idle machine of two cores), the 1,000 letters end to end
// against LibreOffice, and the peak memory of our process (target: under
// 300 MB for 10,000 and 50,000). Each run checks its output: the exit code and
// the page count that pdfinfo reads; a wrong one exits 1.
#include "BenchSupport.h"
#include "CounterpartyLetters.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

using namespace BenchSupport;

struct Outcome
{
    bool ok = false;
    double seconds = 0;
    double peakMegabytes = 0;
};

// Runs program with args as a child of this process, its output discarded:
// wall time from fork to exit and the child's peak resident memory.
Outcome runChild(const QString &program, const QStringList &args)
{
    std::vector<QByteArray> owned{QFile::encodeName(program)};
    for (const QString &a : args)
        owned.push_back(a.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Outcome o;
    int status = 0;
    struct rusage usage = {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return o;
    o.seconds = double(timer.nsecsElapsed()) / 1e9;
    o.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    o.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    return o;
}

int pdfPages(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return -1;
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString cli()
{
    return QStringLiteral(TAVO_PROGRAM_DIR "/tavohz-cli");
}

bool failed = false;

// Our run of count letters into a PDF: pages per second and peak memory,
// after checking the file holds a page for every letter.
Outcome ours(int count)
{
    const QString set = workDir().filePath(QStringLiteral("letters-%1.cfz").arg(count));
    const QString pdf = workDir().filePath(QStringLiteral("letters-%1.pdf").arg(count));
    if (!buildCounterpartyLetters(set, count)) {
        std::fprintf(stderr, "could not build the account set of %d letters\n", count);
        failed = true;
        return {};
    }
    const Outcome o = runChild(cli(), {QStringLiteral("letters"), set, QStringLiteral("--kind"),
                                       QStringLiteral("receivable"), QStringLiteral("--out"), pdf});
    const int pages = pdfPages(pdf);
    if (!o.ok || pages != count) {
        std::fprintf(stderr, "tavohz-cli on %d letters: %s, %d pages\n", count, o.ok ? "exit 0" : "failed", pages);
        failed = true;
    }
    QFile::remove(pdf);
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int letters = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int many = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 50000;
    const int theirs = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 1000;

    const Outcome ten = ours(letters);
    const Outcome fifty = ours(many);
    const Outcome same = ours(theirs); // the letters LibreOffice prints, end to end

    // LibreOffice on the same letters, as the workbook tavohz-cli exports.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString set = workDir().filePath(QStringLiteral("letters-lo.cfz"));
    const QString xlsx = workDir().filePath(QStringLiteral("letters.xlsx"));
    const QString out = workDir().filePath(QStringLiteral("lo"));
    QDir().mkpath(out);
    const QString profile = QStringLiteral("-env:UserInstallation=file://") + workDir().filePath(QStringLiteral("profile"));
    Outcome lo;
    int loPages = -1;
    if (soffice.isEmpty()) {
        std::fprintf(stderr, "soffice not found: scripts/setup.sh installs LibreOffice\n");
        failed = true;
    } else if (!buildCounterpartyLetters(set, theirs)
               || !runChild(cli(), {QStringLiteral("letters"), set, QStringLiteral("--kind"), QStringLiteral("receivable"),
                                    QStringLiteral("--out"), xlsx})
                       .ok) {
        std::fprintf(stderr, "could not export the letters as a workbook\n");
        failed = true;
    } else {
        // The first start of a profile sets it up: not part of converting.
        const QString small = workDir().filePath(QStringLiteral("small.xlsx"));
        const QString smallSet = workDir().filePath(QStringLiteral("small.cfz"));
        buildCounterpartyLetters(smallSet, 2);
        runChild(cli(), {QStringLiteral("letters"), smallSet, QStringLiteral("--kind"), QStringLiteral("receivable"),
                         QStringLiteral("--out"), small});
        runChild(soffice, {profile, QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                           QStringLiteral("--outdir"), out, small});
        lo = runChild(soffice, {profile, QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                QStringLiteral("pdf"), QStringLiteral("--outdir"), out, xlsx});
        loPages = pdfPages(QDir(out).filePath(QStringLiteral("letters.pdf")));
        // LibreOffice lays the workbook out its own way; it must still print every letter.
        if (!lo.ok || loPages < theirs) {
            std::fprintf(stderr, "LibreOffice: %s, %d pages\n", lo.ok ? "exit 0" : "failed", loPages);
            failed = true;
        }
    }

    const double ourRate = ten.seconds > 0 ? letters / ten.seconds : 0;
    const double loRate = lo.seconds > 0 ? loPages / lo.seconds : 0;
    std::printf("%d letters to PDF with tavohz-cli: %.2f s, %.0f pages/s (target at least 2000), peak %.0f MB "
                "(target under 300)\n",
                letters, ten.seconds, ourRate, ten.peakMegabytes);
    std::printf("%d letters: %.2f s, %.0f pages/s, peak %.0f MB (target under 300)\n", many, fifty.seconds,
                fifty.seconds > 0 ? many / fifty.seconds : 0, fifty.peakMegabytes);
    std::printf("LibreOffice, %d of the same letters as a workbook: %.2f s for %d pages, %.0f pages/s\n", theirs,
                lo.seconds, loPages, loRate);
    std::printf("the same %d letters end to end with tavohz-cli: %.2f s, %.1fx faster than LibreOffice\n", theirs,
                same.seconds, same.seconds > 0 ? lo.seconds / same.seconds : 0.0);
    std::printf("pages per second against LibreOffice: %.1fx (target at least 8x), on %d cores\n",
                loRate > 0 ? ourRate / loRate : 0.0, QThread::idealThreadCount());
    std::printf("checked: %s\n", failed ? "A RESULT WAS WRONG" : "every PDF has its pages");
    return failed ? 1 : 0;
}
