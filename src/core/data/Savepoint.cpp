#include "data/Savepoint.h"

Database::Savepoint::Savepoint(Database &db, const QString &name) : m_db(db), m_name(name)
{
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
    m_db.execute(QStringLiteral("ROLLBACK TO ") + m_name);
    m_db.execute(QStringLiteral("RELEASE ") + m_name);
}
