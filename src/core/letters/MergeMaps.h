#pragma once

#include "letters/MergeMap.h"

#include <QString>

// The merge state of a letter window: the engagement's values (CollVar with
// CollVarName) and the current record's values (CollField with CollFieldName),
// and the substitution of placeholders in one cell's text.
class MergeMaps
{
public:
    MergeMap &engagement() { return m_engagement; }
    const MergeMap &engagement() const { return m_engagement; }
    MergeMap &record() { return m_record; }
    const MergeMap &record() const { return m_record; }

    void clear()
    {
        m_engagement.clear();
        m_record.clear();
    }

    // The text with its placeholders replaced: every "{name}" of the engagement
    // map, in the map's order, then every "{name}" of the record map. Each
    // replacement covers the whole text as it stands after the ones before it,
    // so a value inserted early is searched by the later names but never by its
    // own. Unknown names, names with blanks and single braces stay as typed;
    // an empty value removes its placeholder. A text without "{" comes back as is.
    // The result stops at MaxMergedLength characters: values that hold
    // placeholders of later names multiply at each name, and an account set
    // whose values are built that way would otherwise exhaust the memory.
    QString MergeText(const QString &text) const;

    static constexpr qsizetype MaxMergedLength = 4 * 1024 * 1024;

private:
    MergeMap m_engagement;
    MergeMap m_record;
};
