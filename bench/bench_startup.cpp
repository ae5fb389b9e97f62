// Start-up as a user waits for it: from just before the program is spawned to
// its main window painted for the first time. The real `tavohz` binary is
// started as a child process on the offscreen platform with a fresh, empty
// XDG_CONFIG_HOME (the start of a new user) and TAVOHZ_STARTUP_PROBE=1, under
// which it prints "first paint" once the main window has been painted and
// quits. The time includes exec, dynamic loading, Qt's start, fonts, the
// window with its whole bar layout and the first paint. Target: under 300 ms.
//
// Every start is checked: the program printed the line, and exited with 0.

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using namespace BenchSupport;

constexpr int Starts = 10;
constexpr int TimeoutMs = 60000; // a start that never paints fails instead of hanging

const QString &programPath()
{
    static const QString path = QStringLiteral(TAVO_PROGRAM_DIR "/tavohz");
    return path;
}

struct Start
{
    double ms = 0;      // spawn to the line read
    std::string line;   // what the program printed first
    int exitCode = -1;  // -1: did not exit normally
    std::string error;  // spawning or reading failed
};

// One start of the program, timed from just before posix_spawn to the line.
Start startOnce()
{
    Start result;
    QTemporaryDir config(workDir().filePath(QStringLiteral("config-XXXXXX")));
    const QByteArray program = QFile::encodeName(programPath());
    const QByteArray errors = QFile::encodeName(workDir().filePath(QStringLiteral("stderr.txt")));

    // The environment of this process, with the three variables set anew.
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string v(*e);
        if (v.rfind("QT_QPA_PLATFORM=", 0) != 0 && v.rfind("XDG_CONFIG_HOME=", 0) != 0
            && v.rfind("TAVOHZ_STARTUP_PROBE=", 0) != 0)
            env.push_back(v);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("XDG_CONFIG_HOME=" + QFile::encodeName(config.path()).toStdString());
    env.push_back("TAVOHZ_STARTUP_PROBE=1");
    std::vector<char *> envp;
    for (std::string &v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        result.error = "pipe failed";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char *argv[] = {const_cast<char *>(program.constData()), nullptr};

    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        result.error = "could not start " + program.toStdString();
        return result;
    }
    // Read up to the first newline (or the end of the output).
    char buffer[256];
    bool done = false;
    while (!done) {
        pollfd p{out[0], POLLIN, 0};
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - begin)
                                .count();
        if (waited >= TimeoutMs || poll(&p, 1, int(TimeoutMs - waited)) <= 0) {
            result.error = "no first paint within the time allowed";
            kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n && !done; ++i) {
            if (buffer[i] == '\n')
                done = true;
            else
                result.line += buffer[i];
        }
    }
    result.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    if (result.exitCode != 0 || !done) {
        QFile f(QFile::decodeName(errors));
        if (f.open(QIODevice::ReadOnly))
            result.error += " " + f.readAll().right(400).toStdString();
    }
    return result;
}

std::vector<double> &laterStarts()
{
    static std::vector<double> times;
    return times;
}

// Starts the program once per iteration; the iteration time is the start's.
void timeStarts(benchmark::State &state, std::vector<double> *times)
{
    for (auto _ : state) {
        const Start s = startOnce();
        if (!expect(state, "each start spawned and read", s.error, std::string())
            || !expect(state, "the program's first-paint line", s.line, std::string("first paint"))
            || !expect(state, "the program's exit code", s.exitCode, 0))
            return;
        state.SetIterationTime(s.ms / 1000.0);
        if (times)
            times->push_back(s.ms);
    }
}

// The first start of this run: the program's files and libraries may not be
// in the page cache yet (as after a reboot, or the first start of the day).
void BM_FirstStart(benchmark::State &state)
{
    timeStarts(state, nullptr);
}
BENCHMARK(BM_FirstStart)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Later starts: the figure a user meets on most days.
void BM_Start(benchmark::State &state)
{
    timeStarts(state, &laterStarts());
}
BENCHMARK(BM_Start)->Iterations(Starts)->UseManualTime()->Unit(benchmark::kMillisecond);

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!QFile::exists(programPath())) {
        std::fprintf(stderr, "%s is not built\n", qPrintable(programPath()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::vector<double> &later = laterStarts();
    std::printf("start-up of tavohz to the first painted main window (child process, offscreen): first start %.0f ms; "
                "median of %zu starts %.0f ms (fastest %.0f, slowest %.0f) (target under 300 ms)\n",
                reporter.time("BM_FirstStart").first, later.size(), median(later),
                later.empty() ? 0.0 : *std::min_element(later.begin(), later.end()),
                later.empty() ? 0.0 : *std::max_element(later.begin(), later.end()));
    return finish(reporter);
}
