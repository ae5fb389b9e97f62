#pragma once

#include "base/Result.h"

#include <QString>

#include <cerrno>
#include <functional>
#include <sys/types.h>

// Faults injected into this process's file writes at the C library: the
// program's code runs unchanged and meets them as it would meet a full disk
// or a machine that stops. Only writes to files below one folder count;
// write, pwrite, writev and fwrite are covered (Qt's files, SQLite, stdio).
//
// Link FileFaults.cpp into the test program itself (with -rdynamic), so that
// its definitions of those functions come before the C library's.
namespace FileFaults {

// Once `afterBytes` bytes have gone to files below folder, the write that
// crosses the mark writes only up to it and returns the short count, and
// every later one fails with errorNumber (ENOSPC: the disk is full).
void failWritesAfter(const QString &folder, qint64 afterBytes, int errorNumber = ENOSPC);
// Once `afterBytes` bytes have gone below folder, writes one byte to
// notifyFd and stops the process for good, in the middle of its write: for a
// child process that the test then kills.
void stopWritesAfter(const QString &folder, qint64 afterBytes, int notifyFd);
// No more faults; the count starts again.
void reset();
qint64 bytesWritten(); // below the folder since the last failWritesAfter/stopWritesAfter
bool reached();        // the mark was reached

// What a piece of work run in a child process reported.
struct ChildResult
{
    bool finished = false; // it ran to its end and reported
    bool ok = false;       // what the work returned
    QString text;          // the error text it returned
    bool stopped = false;  // it stopped at the mark and was killed there
};

// Runs work in a forked child. setup runs first in the child (limits,
// signals, stopWritesAfter with the given notify descriptor). When the child
// stops at its mark (writes to notifyFd), the parent kills it with SIGKILL.
ChildResult runInChild(const std::function<void(int notifyFd)> &setup,
                       const std::function<Result<>()> &work);

// While it lives, the calling thread works without CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH: a test run as root meets file permissions as any user
// does. Does nothing for a user without them.
class PermissionsEnforced
{
public:
    PermissionsEnforced();
    ~PermissionsEnforced();
    PermissionsEnforced(const PermissionsEnforced &) = delete;
    PermissionsEnforced &operator=(const PermissionsEnforced &) = delete;

private:
    bool m_changed = false;
    unsigned m_effective[2] = {0, 0};
};

} // namespace FileFaults
