#include "letters/MergeMaps.h"

namespace {

// Replaces every placeholder of the map in text; false once no "{" is left,
// since nothing later can match then.
bool replaceAll(QString &text, const MergeMap &map)
{
    for (int i = 0; i < map.size(); ++i) {
        // QString::replace goes left to right and resumes after the text it
        // inserted, so a value is never searched by its own placeholder.
        text.replace(map.placeholder(i), map.value(i));
        if (!text.contains(u'{'))
            return false;
    }
    return true;
}

} // namespace

QString MergeMaps::MergeText(const QString &text) const
{
    if (!text.contains(u'{'))
        return text;
    QString work = text;
    if (replaceAll(work, m_engagement))
        replaceAll(work, m_record);
    return work;
}
