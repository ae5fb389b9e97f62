#include "letters/MergeMaps.h"

#include <algorithm>

namespace {

// Replaces every occurrence of placeholder in text, left to right; the search
// resumes after each occurrence in the text as it was, so the inserted value
// is never searched by this placeholder. False when there is none.
bool replaceOne(QString &text, const QString &placeholder, const QString &value)
{
    qsizetype pos = text.indexOf(placeholder);
    if (pos < 0)
        return false;
    constexpr qsizetype Max = MergeMaps::MaxMergedLength;
    QString out;
    out.reserve(std::min(text.size() + value.size() - placeholder.size(), Max));
    // Appends what still fits below the limit; false once the limit is reached.
    auto append = [&out](QStringView piece) {
        if (out.size() + piece.size() <= Max) {
            out.append(piece);
            return true;
        }
        out.append(piece.left(Max - out.size()));
        return false;
    };
    qsizetype from = 0;
    bool room = true;
    while (pos >= 0 && room) {
        room = append(QStringView(text).mid(from, pos - from)) && append(value);
        from = pos + placeholder.size();
        pos = text.indexOf(placeholder, from);
    }
    if (room)
        append(QStringView(text).mid(from));
    text = std::move(out);
    return true;
}

// Replaces every placeholder of the map in text, in the map's order; false
// once no "{" is left, since nothing later can match then.
bool replaceAll(QString &text, const MergeMap &map)
{
    for (int i = 0; i < map.size(); ++i) {
        if (replaceOne(text, map.placeholder(i), map.value(i)) && !text.contains(u'{'))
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
