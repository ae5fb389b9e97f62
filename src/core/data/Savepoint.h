#pragma once

#include "data/Database.h"

#include <QString>

// A named savepoint on a database, for the life of the object: begun when it
// is made, committed by release(), and rolled back and released if the object
// goes without release() (an early return, a failure). Savepoints nest, so a
// step of a larger transaction can use one too.
class Database::Savepoint
{
public:
    // name: letters, digits and underscores (it is part of the statement).
    Savepoint(Database &db, const QString &name);
    ~Savepoint();
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;

    // Whether SAVEPOINT succeeded; nothing is done on the database otherwise.
    const Result<> &begun() const { return m_begun; }

    // Commits what was written since the savepoint began. When that fails,
    // the savepoint is rolled back, and the failure is returned.
    Result<> release();
    // Undoes what was written since the savepoint began and ends it.
    void rollBack();

private:
    Database &m_db;
    QString m_name;
    Result<> m_begun;
    bool m_outermost = false; // no transaction was open when it began
    bool m_open = false;
};
