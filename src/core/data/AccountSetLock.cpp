#include "data/AccountSetLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>

AccountSetLock::AccountSetLock() = default;

AccountSetLock::~AccountSetLock()
{
    release();
}

QString AccountSetLock::lockPath(const QString &accountSet)
{
    const QFileInfo info(accountSet);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".lock"));
}

Result<> AccountSetLock::acquire(const QString &accountSet)
{
    release();
    auto lock = std::make_unique<QLockFile>(lockPath(accountSet));
    // Only a dead holder's lock is stale, however old: an account set may
    // stay open for days.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return {};
    }
    if (lock->error() != QLockFile::LockFailedError)
        return Result<>::failure(QStringLiteral("无法在帐套旁边留下使用标记。"), EACCES);
    qint64 pid = 0;
    QString host;
    QString app;
    if (!lock->getLockInfo(&pid, &host, &app))
        return Result<>::failure(QStringLiteral("另一个程序"), DbError::Busy);
    return Result<>::failure(QStringLiteral("%1，进程 %2，计算机 %3")
                                 .arg(app.isEmpty() ? QStringLiteral("另一个程序") : app)
                                 .arg(pid)
                                 .arg(host),
                             DbError::Busy);
}

void AccountSetLock::release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}

bool AccountSetLock::isHeld() const
{
    return m_lock && m_lock->isLocked();
}
