#pragma once

#include "base/Result.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace XlsxReader::detail {

class Package;

QString folderOf(const QString &part);

struct Relation
{
    QString type; // the last word of the type ("worksheet")
    QString target;
};

// The relationships of the kinds wanted, by id; a missing part has none.
Result<QHash<QString, Relation>> readRelations(Package &package, const QString &part, const QString &folder,
                                               const QStringList &kinds, bool optional);

} // namespace XlsxReader::detail
