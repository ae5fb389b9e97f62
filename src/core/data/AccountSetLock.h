#pragma once

#include "data/DbError.h"

#include <QString>

#include <memory>

class QLockFile;

// Marks an account set as open in this program, so that a second copy of the
// program (or a second user on a shared folder) learns that it is in use
// before both write to it. The mark is a lock file beside the account set
// (".<name>.lock"), kept while the account set is open; one left by a copy of
// the program that has died is taken over.
class AccountSetLock
{
public:
    AccountSetLock();
    ~AccountSetLock();
    AccountSetLock(const AccountSetLock &) = delete;
    AccountSetLock &operator=(const AccountSetLock &) = delete;

    static QString lockPath(const QString &accountSet);

    // Succeeds when the mark is now ours. Fails with DbError::Busy when
    // another live program holds it (the text then says which, for the
    // message), or with EACCES when the folder cannot take the mark (a
    // read-only folder).
    Result<> acquire(const QString &accountSet);
    void release();
    bool isHeld() const;

private:
    std::unique_ptr<QLockFile> m_lock;
};
