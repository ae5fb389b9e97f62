#pragma once

#include <QString>

// Small path, text and collection helpers. Paths may use "/" or "\" as
// separator; appended separators are the platform's own.
namespace mdlCommon {

// The path with the platform's separator appended, unless it already ends in
// "/" or "\"; an empty path gives the separator alone.
QString AddBackslash(const QString &path);

// The text before its first NUL character.
QString TrimAtNull(const QString &text);

// The part after the last separator (the whole path when it has none).
QString GetFileName(const QString &path);

// The part up to and including the last separator ("" when it has none).
QString GetFilePath(const QString &path);

// True when a plain, visible file of that name exists; the name is matched
// without regard to letter case. Folders, hidden files and special files do
// not count.
bool FileExistsOnDisk(const QString &path);

// True when the keyed collection (QHash, QMap, ...) holds an item under key.
template <class Collection, class Key>
bool IsInCollection(const Collection &collection, const Key &key)
{
    return collection.contains(key);
}

} // namespace mdlCommon
