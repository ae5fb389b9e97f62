#include "import/XlsxRelations.h"

#include "import/XlsxMessages.h"
#include "import/XlsxPackage.h"

#include <QDir>
#include <QXmlStreamReader>

namespace XlsxReader::detail {

namespace {

// Far beyond any workbook Excel writes; a file past it is built to make the
// reader hold or do much for nothing.
constexpr int MaxRelations = 65'536; // of the kinds the reader needs, in one part

// A relationship target, made a path inside the zip: relative to the folder
// of the part that points to it, or from the root when it starts with '/'.
QString resolve(const QString &folder, const QString &target)
{
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(folder.isEmpty() ? target : folder + u'/' + target);
}

} // namespace

QString folderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

Result<QHash<QString, Relation>> readRelations(Package &package, const QString &part, const QString &folder,
                                               const QStringList &kinds, bool optional)
{
    using R = Result<QHash<QString, Relation>>;
    Result<Part> device = package.openPart(part, optional);
    if (!device)
        return R(device.error());
    QHash<QString, Relation> out;
    if (!*device)
        return out;
    QXmlStreamReader xml(device->get());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const auto a = xml.attributes();
        if (a.value(QLatin1String("TargetMode")) == u"External")
            continue;
        const QStringView type = a.value(QLatin1String("Type"));
        const QStringView kind = type.mid(type.lastIndexOf(u'/') + 1);
        if (!kinds.contains(kind))
            continue;
        if (out.size() >= MaxRelations)
            return R::failure(tooMany(QStringLiteral("关系"), MaxRelations));
        out.insert(a.value(QLatin1String("Id")).toString(),
                   Relation{kind.toString(), resolve(folder, a.value(QLatin1String("Target")).toString())});
    }
    if (const Result<> done = outcome(**device, xml, part); !done)
        return R(done.error());
    return out;
}

} // namespace XlsxReader::detail
