#pragma once

// Set-up that the benchmark programs share: a working folder, account sets
// copied from the program folder and filled through SQLite directly, fresh
// sheet copies outside the timing, the peak memory of the process, the check
// of every result (a wrong one fails the benchmark and the program's exit
// code), and a reporter that keeps the times for a closing summary.

#include "grid/Sheet.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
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

// What the runs of this program checked, named once each for the summary.
inline std::set<std::string> &checkedNames()
{
    static std::set<std::string> names;
    return names;
}

// The check of a result: when got is not want the benchmark stops with an
// error naming what was wrong (its time is not reported and the program
// exits non-zero); true when they match. `what` goes into the summary line.
template <typename Got, typename Want>
bool expect(benchmark::State &state, const char *what, const Got &got, const Want &want)
{
    checkedNames().insert(what);
    if (got == want)
        return true;
    std::ostringstream text;
    text << what << ": " << got << ", expected " << want;
    state.SkipWithError(text.str().c_str());
    return false;
}

// A step that returns Result<T> (the program's way of failing) must succeed.
template <typename R>
bool expectOk(benchmark::State &state, const char *what, const R &result)
{
    checkedNames().insert(what);
    if (result)
        return true;
    state.SkipWithError((std::string(what) + ": " + result.errorText().toStdString()).c_str());
    return false;
}

// "checked: a, b, c" for the closing summary.
inline std::string checkedSummary()
{
    std::string text = "checked:";
    const char *separator = " ";
    for (const std::string &name : checkedNames()) {
        text += separator + name;
        separator = ", ";
    }
    return checkedNames().empty() ? "checked: nothing (no benchmark ran)" : text;
}

// Runs sql on the SQLite file at path with SQLite alone (not with the
// program's own classes) and hands the first row it gives to read; false when
// the file or the query fails or gives no row.
template <typename Read>
bool readFirstRow(const QString &path, const char *sql, Read read)
{
    sqlite3 *db = nullptr;
    bool found = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            read(st);
            found = true;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return found;
}

// The first column of that row as a whole number; -1 on failure.
inline long long sqliteValue(const QString &path, const char *sql)
{
    long long value = -1;
    readFirstRow(path, sql, [&](sqlite3_stmt *st) { value = sqlite3_column_int64(st, 0); });
    return value;
}

// The same as a number with decimals (sums of amounts); NaN on failure.
inline double sqliteNumber(const QString &path, const char *sql)
{
    double value = std::nan("");
    readFirstRow(path, sql, [&](sqlite3_stmt *st) { value = sqlite3_column_double(st, 0); });
    return value;
}

// Size of the file in bytes; -1 when it does not exist.
inline long long fileSize(const QString &path)
{
    QFile f(path);
    return f.exists() ? f.size() : -1;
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

// The end of every benchmark program: the list of what was checked after
// the summary, and the exit code (1 when any result was wrong).
inline int finish(const TimesReporter &reporter)
{
    std::printf("%s%s\n", checkedSummary().c_str(), reporter.failed() ? " -- A RESULT WAS WRONG" : " -- all as expected");
    benchmark::Shutdown();
    return reporter.failed() ? 1 : 0;
}

} // namespace BenchSupport
