#include "FileFaults.h"

#include <QByteArray>
#include <QFile>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum Mode { Off = 0, Fail = 1, Stop = 2 };

std::atomic<int> g_mode{Off};
char g_folder[PATH_MAX];
size_t g_folderLength = 0;
std::atomic<qint64> g_after{0};
std::atomic<qint64> g_written{0};
std::atomic<bool> g_reached{false};
int g_errno = ENOSPC;
int g_notifyFd = -1;

template<typename F>
F real(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

ssize_t realWrite(int fd, const void *buf, size_t n)
{
    static const auto f = real<ssize_t (*)(int, const void *, size_t)>("write");
    return f(fd, buf, n);
}

ssize_t realPwrite(int fd, const void *buf, size_t n, off_t offset)
{
    static const auto f = real<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite64");
    return f(fd, buf, n, offset);
}

bool isBelowFolder(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    return size_t(n) > g_folderLength && std::strncmp(target, g_folder, g_folderLength) == 0
        && target[g_folderLength] == '/';
}

[[noreturn]] void stopHere()
{
    g_reached = true;
    const char byte = 'S';
    realWrite(g_notifyFd, &byte, 1);
    for (;;)
        ::pause();
}

// How many of n bytes to fd may be written now: n when no fault applies,
// fewer at the mark, -1 (with errno set) past it. Stops the process there.
ssize_t allowance(int fd, size_t n)
{
    const int mode = g_mode.load();
    if (mode == Off || !isBelowFolder(fd))
        return ssize_t(n);
    const qint64 left = g_after.load() - g_written.load();
    if (left <= 0) {
        if (mode == Stop)
            stopHere();
        g_reached = true;
        errno = g_errno;
        return -1;
    }
    return ssize_t(std::min<qint64>(qint64(n), left));
}

void counted(int fd, ssize_t done)
{
    if (done > 0 && g_mode.load() != Off && isBelowFolder(fd))
        g_written += done;
}

void arm(int mode, const QString &folder, qint64 afterBytes)
{
    g_mode = Off;
    const QByteArray path = QFile::encodeName(folder);
    g_folderLength = std::min(size_t(path.size()), sizeof g_folder - 1);
    std::memcpy(g_folder, path.constData(), g_folderLength);
    g_folder[g_folderLength] = '\0';
    g_after = afterBytes;
    g_written = 0;
    g_reached = false;
    g_mode = mode;
}

} // namespace

// ---- the C library's write functions, as seen by everything in this process -------

extern "C" {

ssize_t write(int fd, const void *buf, size_t n)
{
    const ssize_t allowed = allowance(fd, n);
    if (allowed < 0)
        return -1;
    const ssize_t done = realWrite(fd, buf, size_t(allowed));
    counted(fd, done);
    return done;
}

ssize_t pwrite64(int fd, const void *buf, size_t n, off_t offset)
{
    const ssize_t allowed = allowance(fd, n);
    if (allowed < 0)
        return -1;
    const ssize_t done = realPwrite(fd, buf, size_t(allowed), offset);
    counted(fd, done);
    return done;
}

ssize_t writev(int fd, const struct iovec *iov, int count)
{
    static const auto f = real<ssize_t (*)(int, const struct iovec *, int)>("writev");
    if (g_mode.load() == Off || !isBelowFolder(fd))
        return f(fd, iov, count);
    // One piece at a time, so the mark falls inside it as for write().
    ssize_t total = 0;
    for (int i = 0; i < count; ++i) {
        const ssize_t done = write(fd, iov[i].iov_base, iov[i].iov_len);
        if (done < 0)
            return total > 0 ? total : -1;
        total += done;
        if (size_t(done) < iov[i].iov_len)
            break;
    }
    return total;
}

size_t fwrite(const void *buf, size_t size, size_t count, FILE *stream)
{
    static const auto f = real<size_t (*)(const void *, size_t, size_t, FILE *)>("fwrite");
    const int fd = stream ? ::fileno(stream) : -1;
    if (size == 0 || count == 0 || fd < 0 || g_mode.load() == Off || !isBelowFolder(fd))
        return f(buf, size, count, stream);
    const ssize_t allowed = allowance(fd, size * count);
    if (allowed < 0)
        return 0;
    const size_t items = size_t(allowed) / size;
    const size_t done = items > 0 ? f(buf, size, items, stream) : 0;
    counted(fd, ssize_t(done * size));
    if (done < count)
        errno = g_errno;
    return done;
}

} // extern "C"

namespace FileFaults {

void failWritesAfter(const QString &folder, qint64 afterBytes, int errorNumber)
{
    g_errno = errorNumber;
    arm(Fail, folder, afterBytes);
}

void stopWritesAfter(const QString &folder, qint64 afterBytes, int notifyFd)
{
    g_notifyFd = notifyFd;
    arm(Stop, folder, afterBytes);
}

void reset()
{
    g_mode = Off;
    g_written = 0;
    g_reached = false;
}

qint64 bytesWritten()
{
    return g_written.load();
}

bool reached()
{
    return g_reached.load();
}

ChildResult runInChild(const std::function<void(int notifyFd)> &setup, const std::function<Result<>()> &work)
{
    ChildResult result;
    int toParent[2];
    int stopped[2];
    if (::pipe(toParent) != 0 || ::pipe(stopped) != 0)
        return result;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        ::close(toParent[0]);
        ::close(stopped[0]);
        setup(stopped[1]);
        const Result<> done = work();
        reset();
        const QByteArray report = QByteArray(done ? "1" : "0") + done.errorText().toUtf8();
        realWrite(toParent[1], report.constData(), size_t(report.size()));
        ::_exit(0); // no exit handlers: the parent's objects are not the child's to clean up
    }
    ::close(toParent[1]);
    ::close(stopped[1]);
    // Either the child stops at its mark (one byte here) or it finishes (the pipe closes).
    char byte = 0;
    const ssize_t n = ::read(stopped[0], &byte, 1);
    if (n == 1) {
        ::kill(pid, SIGKILL);
        result.stopped = true;
    }
    QByteArray report;
    char buf[4096];
    ssize_t got;
    while ((got = ::read(toParent[0], buf, sizeof buf)) > 0)
        report.append(buf, got);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(toParent[0]);
    ::close(stopped[0]);
    if (!result.stopped && WIFEXITED(status) && !report.isEmpty()) {
        result.finished = true;
        result.ok = report.at(0) == '1';
        result.text = QString::fromUtf8(report.mid(1));
    }
    return result;
}

namespace {
int capget2(__user_cap_data_struct data[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return int(::syscall(SYS_capget, &header, data));
}
int capset2(__user_cap_data_struct data[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return int(::syscall(SYS_capset, &header, data));
}
} // namespace

PermissionsEnforced::PermissionsEnforced()
{
    __user_cap_data_struct data[2] = {};
    if (capget2(data) != 0)
        return;
    m_effective[0] = data[0].effective;
    m_effective[1] = data[1].effective;
    const unsigned drop = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    if ((data[0].effective & drop) == 0)
        return;
    data[0].effective &= ~drop;
    m_changed = capset2(data) == 0;
}

PermissionsEnforced::~PermissionsEnforced()
{
    if (!m_changed)
        return;
    __user_cap_data_struct data[2] = {};
    if (capget2(data) != 0)
        return;
    data[0].effective = m_effective[0];
    data[1].effective = m_effective[1];
    capset2(data);
}

} // namespace FileFaults
