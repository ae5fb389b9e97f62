#pragma once

// Set-up that the benchmark programs share: a working folder, account sets
// copied from the program folder and filled through SQLite directly, fresh
// sheet copies outside the timing, the peak memory of the process, and a
// reporter that keeps the times for a closing summary.

#include "grid/Sheet.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace BenchSupport {

// One temporary folder for the whole run, removed at exit.
inline QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Runs SQL, printing SQLite's message when it fails.
inline bool exec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", err ? err : "error");
        sqlite3_free(err);
        return false;
    }
    return true;
}

// One step of a prepared INSERT, then ready for the next row.
inline bool step(sqlite3_stmt *st)
{
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
    return ok;
}

// Copies the account set `fileName` of the program folder to path (writable)
// and opens it; nullptr when either fails. The caller closes it.
inline sqlite3 *copyAccountSet(const char *fileName, const QString &path)
{
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(TAVO_PROGRAM_DIR "/") + QString::fromUtf8(fileName), path))
        return nullptr;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Peak resident memory of the process in MB (VmHWM).
inline double peakMegabytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Gives sheet a fresh copy of base without counting the copy.
inline void untimedCopy(benchmark::State &state, Sheet &sheet, const Sheet &base)
{
    state.PauseTiming();
    sheet = base;
    state.ResumeTiming();
}

// Prints the usual table and keeps wall and CPU time (per iteration, in the
// benchmark's unit) of every run for a summary after it.
class TimesReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                m_failed = true;
            if (run.run_type == Run::RT_Iteration)
                m_times[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
    }
    // A benchmark stopped with an error (a wrong result): the program's exit code says so.
    bool failed() const { return m_failed; }
    // Wall and CPU time of the first run whose name starts with prefix; 0, 0 when none ran.
    std::pair<double, double> time(const char *prefix) const
    {
        for (const auto &[name, t] : m_times)
            if (name.rfind(prefix, 0) == 0)
                return t;
        return {0, 0};
    }

private:
    std::map<std::string, std::pair<double, double>> m_times;
    bool m_failed = false;
};

} // namespace BenchSupport
