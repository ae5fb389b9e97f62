#include "letters/MergeMap.h"

void MergeMap::add(const QString &name, const QString &value)
{
    const qsizetype i = m_names.indexOf(name);
    if (i >= 0) {
        m_values[size_t(i)] = value;
        return;
    }
    add(name, placeholderOf(name), value);
}

void MergeMap::add(const QString &name, const QString &placeholder, const QString &value)
{
    const qsizetype i = m_names.indexOf(name);
    if (i >= 0) {
        m_values[size_t(i)] = value;
        return;
    }
    m_names.append(name);
    m_placeholders.push_back(placeholder);
    m_values.push_back(value);
}

void MergeMap::clear()
{
    m_names.clear();
    m_placeholders.clear();
    m_values.clear();
}

QString MergeMap::value(const QString &name) const
{
    const qsizetype i = m_names.indexOf(name);
    return i < 0 ? QString() : m_values[size_t(i)];
}
