#include "import/XlsxBook.h"

#include "import/XlsxMessages.h"
#include "import/XlsxPackage.h"
#include "import/XlsxRelations.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

namespace XlsxReader::detail {

namespace {

// Far beyond any workbook Excel writes; a file past it is built to make the
// reader hold or do much for nothing.
constexpr int MaxSheets = 10'000;

// The workbook part's sheets with their targets; ids without a worksheet
// relationship (chart and dialog sheets, which hold no cells) are left out.
Result<> readWorkbookPart(Package &package, const QString &part, const QHash<QString, Relation> &relations,
                          Book &book)
{
    Result<Part> device = package.openPart(part);
    if (!device)
        return Result<>(device.error());
    QXmlStreamReader xml(device->get());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == u"workbookPr") {
            const auto v = a.value(QLatin1String("date1904"));
            book.date1904 = v == u"1" || v == u"true";
        } else if (xml.name() == u"sheet") {
            QString id;
            for (const QXmlStreamAttribute &attribute : a) {
                if (attribute.name() == u"id")
                    id = attribute.value().toString();
            }
            const auto r = relations.constFind(id);
            if (r == relations.constEnd() || r->type != u"worksheet")
                continue;
            if (book.sheets.size() >= size_t(MaxSheets))
                return Result<>::failure(tooMany(QStringLiteral("工作表"), MaxSheets));
            book.sheets.push_back({a.value(QLatin1String("name")).toString(), r->target});
        }
    }
    return outcome(**device, xml, part);
}

} // namespace

Result<Book> openBook(Package &package)
{
    using R = Result<Book>;
    // The workbook part is named by the package's relationships; Excel calls
    // it xl/workbook.xml.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    {
        const QString rels = QStringLiteral("_rels/.rels");
        Result<QHash<QString, Relation>> relations =
            readRelations(package, rels, {}, {QStringLiteral("officeDocument")}, true);
        if (!relations)
            return R(relations.error());
        for (const Relation &r : std::as_const(*relations))
            workbookPart = r.target;
    }
    if (!package.has(workbookPart))
        return R::failure(NotAWorkbook);
    const QString folder = folderOf(workbookPart);
    const QString relsPart = (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/")
        + workbookPart.mid(workbookPart.lastIndexOf(u'/') + 1) + QStringLiteral(".rels");
    Result<QHash<QString, Relation>> relations = readRelations(
        package, relsPart, folder,
        {QStringLiteral("worksheet"), QStringLiteral("sharedStrings"), QStringLiteral("styles")}, false);
    if (!relations)
        return R(relations.error());

    Book book;
    if (const Result<> read = readWorkbookPart(package, workbookPart, *relations, book); !read)
        return R(read.error());
    if (book.sheets.empty())
        return R::failure(QStringLiteral("Excel 工作簿中没有工作表。"));
    // Sheets that name one part are refused before anything is unpacked;
    // the package also refuses a part it is asked for twice under other
    // names.
    QSet<QString> parts;
    for (const SheetEntry &sheet : book.sheets) {
        const QString key = sheet.part.toLower();
        if (parts.contains(key))
            return R::failure(readTwice(sheet.part));
        parts.insert(key);
    }

    book.sharedPart = folder + QStringLiteral("/sharedStrings.xml");
    book.stylesPart = folder + QStringLiteral("/styles.xml");
    for (const Relation &r : std::as_const(*relations)) {
        if (r.type == u"sharedStrings")
            book.sharedPart = r.target;
        else if (r.type == u"styles")
            book.stylesPart = r.target;
    }
    return book;
}

} // namespace XlsxReader::detail
