/*
 * Keeps name/value pairs in the order they were added, with a hash from name to position and a
 * ready-made "{name}" placeholder for each entry. Adding an existing name replaces its value and
 * keeps its place.
 */
#include "letters/MergeMap.h"

void MergeMap::add(const QString &name, const QString &value)
{
    const auto it = m_index.constFind(name);
    if (it != m_index.constEnd()) {
        m_values[size_t(*it)] = value;
        return;
    }
    m_index.insert(name, int(m_names.size()));
    m_names.append(name);
    m_placeholders.push_back(u'{' + name + u'}');
    m_values.push_back(value);
}

void MergeMap::clear()
{
    m_names.clear();
    m_placeholders.clear();
    m_values.clear();
    m_index.clear();
}

QString MergeMap::value(const QString &name) const
{
    const auto it = m_index.constFind(name);
    return it == m_index.constEnd() ? QString() : m_values[size_t(*it)];
}
