#include "data/Savepoint.h"

#include <sqlite3.h>

Database::Savepoint::Savepoint(Database &db, const QString &name) : m_db(db), m_name(name)
{
    m_outermost = db.handle() && sqlite3_get_autocommit(db.handle()) != 0;
    m_begun = m_db.execute(QStringLiteral("SAVEPOINT ") + m_name);
    m_open = m_begun.ok();
}

Database::Savepoint::~Savepoint()
{
    if (m_open)
        rollBack();
}

Result<> Database::Savepoint::release()
{
    if (!m_open)
        return m_begun.ok() ? Result<>{} : m_begun;
    const Result<> released = m_db.execute(QStringLiteral("RELEASE ") + m_name);
    if (released)
        m_open = false;
    else
        rollBack();
    return released;
}

void Database::Savepoint::rollBack()
{
    if (!m_open)
        return;
    m_open = false;
    // The outermost savepoint is the transaction: rolled back whole, the file
    // is left byte for byte as it was (rolling back to it and releasing it
    // would commit the restored pages and count a change of the file).
    if (m_outermost) {
        m_db.execute(QStringLiteral("ROLLBACK"));
        return;
    }
    m_db.execute(QStringLiteral("ROLLBACK TO ") + m_name);
    m_db.execute(QStringLiteral("RELEASE ") + m_name);
}
