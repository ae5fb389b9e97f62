#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// An ordered map from placeholder name to replacement text: the names keep the
// order in which they were added, which is the order the merge replaces them in.
// A name is held once; adding it again replaces its value in place. Maps hold
// a handful of names, so lookups are plain scans.
class MergeMap
{
public:
    void add(const QString &name, const QString &value);
    // The same, with the placeholder text "{name}" already made by the caller.
    void add(const QString &name, const QString &placeholder, const QString &value);
    void clear();

    bool isEmpty() const { return m_names.isEmpty(); }
    int size() const { return int(m_names.size()); }
    bool contains(const QString &name) const { return m_names.contains(name); }
    QString value(const QString &name) const;

    // The names in order, and for each the placeholder text "{name}" and its value.
    const QStringList &names() const { return m_names; }
    const QString &placeholder(int i) const { return m_placeholders[size_t(i)]; }
    const QString &value(int i) const { return m_values[size_t(i)]; }

    static QString placeholderOf(const QString &name) { return u'{' + name + u'}'; }

private:
    QStringList m_names;
    std::vector<QString> m_placeholders;
    std::vector<QString> m_values;
};
