#include "import/XlsxReader.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <unzip.h>

#include <cmath>
#include <memory>

namespace XlsxReader {

namespace {

const QString NotAWorkbook = QStringLiteral("文件不是有效的 Excel 工作簿（.xlsx）。");

QString broken(const QString &part)
{
    return QStringLiteral("Excel 工作簿已损坏：其中的 %1 无法读取。").arg(part);
}

QString brokenXml(const QString &part, const QXmlStreamReader &xml)
{
    return QStringLiteral("Excel 工作簿已损坏：其中的 %1 在第 %2 行不是有效的 XML。").arg(part).arg(xml.lineNumber());
}

QString tooLargePart(const QString &part, qint64 cap)
{
    return QStringLiteral("Excel 工作簿中的 %1 解压后超过 %2，不像正常的工作簿，没有读入。")
        .arg(part, LedgerFile::sizeText(cap));
}

struct ZipCloser
{
    void operator()(void *zip) const { unzClose(zip); }
};
using Zip = std::unique_ptr<void, ZipCloser>;

// One part, unpacked; the size the zip claims is checked before unpacking
// and the bytes while unpacking, so that a part that inflates without end
// stops at the cap. A missing part is an empty array when optional.
Result<QByteArray> readPart(unzFile zip, const QString &name, qint64 cap, bool optional = false)
{
    if (unzLocateFile(zip, name.toUtf8().constData(), 2) != UNZ_OK) {
        if (optional)
            return QByteArray();
        return Result<QByteArray>::failure(broken(name));
    }
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return Result<QByteArray>::failure(broken(name));
    if (qint64(info.uncompressed_size) > cap || info.uncompressed_size > quint64(cap))
        return Result<QByteArray>::failure(tooLargePart(name, cap));
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return Result<QByteArray>::failure(broken(name));
    QByteArray out;
    out.reserve(qsizetype(info.uncompressed_size));
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    int n;
    while ((n = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()))) > 0) {
        if (out.size() + n > cap) {
            unzCloseCurrentFile(zip);
            return Result<QByteArray>::failure(tooLargePart(name, cap));
        }
        out.append(buffer.constData(), n);
    }
    // Closing checks the checksum of what was read.
    if (unzCloseCurrentFile(zip) != UNZ_OK || n < 0)
        return Result<QByteArray>::failure(broken(name));
    return out;
}

// A relationship target, made a path inside the zip: relative to the folder
// of the part that points to it, or from the root when it starts with '/'.
QString resolve(const QString &folder, const QString &target)
{
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(folder.isEmpty() ? target : folder + u'/' + target);
}

QString folderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

struct Relation
{
    QString type; // the last word of the type ("worksheet")
    QString target;
};

Result<QHash<QString, Relation>> readRelations(const QByteArray &bytes, const QString &part,
                                               const QString &folder)
{
    QHash<QString, Relation> out;
    if (bytes.isEmpty())
        return out;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const auto a = xml.attributes();
        if (a.value(QLatin1String("TargetMode")) == u"External")
            continue;
        const QString type = a.value(QLatin1String("Type")).toString();
        out.insert(a.value(QLatin1String("Id")).toString(),
                   Relation{type.mid(type.lastIndexOf(u'/') + 1), resolve(folder, a.value(QLatin1String("Target")).toString())});
    }
    if (xml.hasError())
        return Result<QHash<QString, Relation>>::failure(brokenXml(part, xml));
    return out;
}

// The text of a string item (<si>, <is>): its <t>, or the <t> of each rich
// text run, without the phonetic guides (<rPh>).
bool readStringItem(QXmlStreamReader &xml, QString &text, qint64 maxChars)
{
    const QStringView end = xml.name();
    const QString endName = end.toString();
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"rPh") {
                xml.skipCurrentElement();
            } else if (xml.name() == u"t") {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (text.size() > maxChars)
                    return false;
            } else {
                ++depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 0 && xml.name() == endName)
                return true;
            --depth;
        }
    }
    return true;
}

struct Styles
{
    std::vector<bool> dateStyle; // by cell format (the s attribute)
};

Result<Styles> readStyles(const QByteArray &bytes, const QString &part)
{
    Styles out;
    if (bytes.isEmpty())
        return out;
    QHash<int, QString> codes;
    QXmlStreamReader xml(bytes);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == u"numFmt") {
            codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
        } else if (xml.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (inCellXfs && xml.name() == u"xf") {
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            out.dateStyle.push_back(isDateFormat(id, codes.value(id)));
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        return Result<Styles>::failure(brokenXml(part, xml));
    return out;
}

QString numberText(const QString &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return v;
    return LedgerFile::numberText(d);
}

// "BC12" → row 11, column 54 (from 0); false when it is no reference or lies
// outside the limits.
enum class RefResult { Ok, Bad, TooFar };
RefResult parseRef(QStringView ref, int &row, int &column, const LedgerLimits &limits)
{
    qsizetype i = 0;
    qint64 c = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > limits.maxColumns)
            return RefResult::TooFar;
        ++i;
    }
    qint64 r = 0;
    const qsizetype digits = i;
    while (i < ref.size() && ref[i].isDigit() && ref[i].unicode() < 128) {
        r = r * 10 + (ref[i].unicode() - '0');
        if (r > limits.maxRows)
            return RefResult::TooFar;
        ++i;
    }
    if (c == 0 || r == 0 || i != ref.size() || digits == i)
        return RefResult::Bad;
    row = int(r - 1);
    column = int(c - 1);
    return RefResult::Ok;
}

class SheetReader
{
public:
    SheetReader(const LedgerLimits &limits, const QStringList &shared, const Styles &styles, bool date1904,
                qint64 &cells)
        : m_limits(limits), m_shared(shared), m_styles(styles), m_date1904(date1904), m_cells(cells)
    {
    }

    Result<> read(const QByteArray &bytes, const QString &part, LedgerTable &table)
    {
        QXmlStreamReader xml(bytes);
        int row = -1;
        int column = -1;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto name = xml.name();
            const auto a = xml.attributes();
            if (name == u"row") {
                const QStringView r = a.value(QLatin1String("r"));
                if (r.isEmpty()) {
                    ++row;
                } else {
                    bool ok = false;
                    const qint64 n = r.toLongLong(&ok);
                    if (!ok || n < 1)
                        return Result<>::failure(broken(part));
                    if (n > m_limits.maxRows)
                        return Result<>::failure(LedgerFile::tooManyRows(m_limits.maxRows));
                    row = int(n - 1);
                }
                column = -1;
            } else if (name == u"c") {
                const QStringView ref = a.value(QLatin1String("r"));
                if (ref.isEmpty()) {
                    ++column;
                    if (row < 0)
                        row = 0;
                    if (column >= m_limits.maxColumns)
                        return Result<>::failure(LedgerFile::tooManyColumns(m_limits.maxColumns));
                } else {
                    switch (parseRef(ref, row, column, m_limits)) {
                    case RefResult::Ok: break;
                    case RefResult::Bad: return Result<>::failure(broken(part));
                    case RefResult::TooFar:
                        return Result<>::failure(QStringLiteral("Excel 工作簿中有超出范围的单元格位置（%1），没有读入。")
                                                     .arg(ref.left(20).toString()));
                    }
                }
                Result<QString> text = cellText(xml, a.value(QLatin1String("t")).toString(), a.value(QLatin1String("s")).toInt(), part);
                if (!text)
                    return Result<>(text.error());
                if (!text->isEmpty()) {
                    const Result<> put = place(table, row, column, *text);
                    if (!put)
                        return put;
                }
            } else if (name == u"mergeCell") {
                const QString ref = a.value(QLatin1String("ref")).toString();
                const qsizetype colon = ref.indexOf(u':');
                int r1, c1, r2, c2;
                if (colon > 0 && parseRef(QStringView(ref).left(colon), r1, c1, m_limits) == RefResult::Ok
                    && parseRef(QStringView(ref).mid(colon + 1), r2, c2, m_limits) == RefResult::Ok && r2 >= r1
                    && c2 >= c1) {
                    if (table.merges.size() >= size_t(m_limits.maxCells))
                        return Result<>::failure(LedgerFile::tooManyCells(m_limits.maxCells));
                    table.merges.push_back({r1, c1, r2 - r1 + 1, c2 - c1 + 1});
                }
            }
        }
        if (xml.hasError())
            return Result<>::failure(brokenXml(part, xml));
        return {};
    }

private:
    // Rows and cells grow as values come, whatever size the sheet claims.
    Result<> place(LedgerTable &table, int row, int column, const QString &text)
    {
        if (size_t(row) >= table.rows.size()) {
            m_cells += row + 1 - qint64(table.rows.size());
            if (m_cells > m_limits.maxCells)
                return Result<>::failure(LedgerFile::tooManyCells(m_limits.maxCells));
            table.rows.resize(size_t(row) + 1);
        }
        QStringList &cells = table.rows[size_t(row)];
        if (column >= cells.size()) {
            m_cells += column + 1 - cells.size();
            if (m_cells > m_limits.maxCells)
                return Result<>::failure(LedgerFile::tooManyCells(m_limits.maxCells));
            cells.resize(column + 1);
        }
        cells[column] = text;
        return {};
    }

    Result<QString> cellText(QXmlStreamReader &xml, const QString &type, int style, const QString &part)
    {
        QString value;
        bool inlineText = false;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"v") {
                value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (xml.name() == u"is") {
                inlineText = true;
                if (!readStringItem(xml, value, m_limits.maxFieldChars))
                    return Result<QString>::failure(LedgerFile::tooLongField(0, m_limits.maxFieldChars));
            } else {
                xml.skipCurrentElement();
            }
            if (value.size() > m_limits.maxFieldChars)
                return Result<QString>::failure(LedgerFile::tooLongField(0, m_limits.maxFieldChars));
        }
        if (xml.hasError())
            return Result<QString>::failure(brokenXml(part, xml));
        if (inlineText || type == u"inlineStr" || type == u"str" || type == u"e")
            return value;
        if (value.isEmpty())
            return value;
        if (type == u"s") {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= m_shared.size())
                return Result<QString>::failure(broken(part));
            return m_shared[index];
        }
        if (type == u"b")
            return QString(value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        const bool date = style >= 0 && size_t(style) < m_styles.dateStyle.size() && m_styles.dateStyle[size_t(style)];
        if (type == u"d")
            return date ? value.left(10) : value;
        if (date) {
            bool ok = false;
            const QString text = dateText(value.toDouble(&ok), m_date1904);
            if (ok && !text.isEmpty())
                return text;
        }
        return numberText(value);
    }

    const LedgerLimits &m_limits;
    const QStringList &m_shared;
    const Styles &m_styles;
    bool m_date1904;
    qint64 &m_cells;
};

} // namespace

bool isDateFormat(int id, const QString &code)
{
    // 14-17 and 22 are dates (22 with a time); the ids 27-31, 36, 50-54,
    // 57 and 58 are the year-month-day formats of a Chinese Excel. 18-21
    // and 45-47 are clock times, not dates.
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54)
        || id == 57 || id == 58)
        return true;
    if (id < 164 || code.isEmpty())
        return false;
    // A custom format: y, m or d outside quoted text, escapes and [brackets]
    // (colours, locales, elapsed hours); an m that stands beside h or s is
    // minutes.
    QString bare;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            quoted = c != u'"';
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            ++bracket;
        } else if (c == u']') {
            bracket = qMax(0, bracket - 1);
        } else if (bracket == 0) {
            bare.append(c.toLower());
        }
    }
    // Only the first section (positive numbers) decides.
    bare = bare.section(u';', 0, 0);
    if (bare.contains(u'y') || bare.contains(u'd'))
        return true;
    return bare.contains(u'm') && !bare.contains(u'h') && !bare.contains(u's');
}

QString dateText(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return {};
    const qint64 days = qint64(std::floor(serial));
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else {
        // Excel counts 29 February 1900, a day that never was: from day 61 on
        // the count is one ahead; day 60 is shown as the last of February.
        if (days == 0)
            return {};
        if (days == 60)
            return QStringLiteral("1900-02-29");
        date = days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    }
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

Result<LedgerWorkbook> readFile(const QString &path, const LedgerLimits &limits)
{
    using R = Result<LedgerWorkbook>;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return R::failure(LedgerFile::cannotRead(path));
    if (file.size() > limits.maxInputBytes)
        return R::failure(LedgerFile::tooLargeFile(file.size(), limits.maxInputBytes));
    const QByteArray magic = file.peek(8);
    file.close();
    if (magic.startsWith("\xD0\xCF\x11\xE0"))
        return R::failure(QStringLiteral("文件是旧版 Excel 工作簿（.xls）或已加密的工作簿，不是 .xlsx。"));

    Zip zip(unzOpen64(QFile::encodeName(path).constData()));
    if (!zip)
        return R::failure(NotAWorkbook);

    // The workbook part is named by the package's relationships; Excel calls
    // it xl/workbook.xml.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    {
        Result<QByteArray> rels = readPart(zip.get(), QStringLiteral("_rels/.rels"), limits.maxPartBytes, true);
        if (!rels)
            return R(rels.error());
        Result<QHash<QString, Relation>> relations = readRelations(*rels, QStringLiteral("_rels/.rels"), {});
        if (!relations)
            return R(relations.error());
        for (const Relation &r : std::as_const(*relations)) {
            if (r.type == u"officeDocument")
                workbookPart = r.target;
        }
    }
    const QString folder = folderOf(workbookPart);
    const QString relsPart = (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/")
        + workbookPart.mid(workbookPart.lastIndexOf(u'/') + 1) + QStringLiteral(".rels");

    Result<QByteArray> workbookBytes = readPart(zip.get(), workbookPart, limits.maxPartBytes, true);
    if (!workbookBytes)
        return R(workbookBytes.error());
    if (workbookBytes->isEmpty())
        return R::failure(NotAWorkbook);
    Result<QByteArray> relsBytes = readPart(zip.get(), relsPart, limits.maxPartBytes);
    if (!relsBytes)
        return R(relsBytes.error());
    Result<QHash<QString, Relation>> relations = readRelations(*relsBytes, relsPart, folder);
    if (!relations)
        return R(relations.error());

    struct SheetEntry
    {
        QString name;
        QString part;
    };
    std::vector<SheetEntry> entries;
    bool date1904 = false;
    {
        QXmlStreamReader xml(*workbookBytes);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto a = xml.attributes();
            if (xml.name() == u"workbookPr") {
                const auto v = a.value(QLatin1String("date1904"));
                date1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet") {
                QString id;
                for (const QXmlStreamAttribute &attribute : a) {
                    if (attribute.name() == u"id")
                        id = attribute.value().toString();
                }
                const Relation r = relations->value(id);
                // Chart sheets and dialog sheets hold no cells.
                if (r.type == u"worksheet")
                    entries.push_back({a.value(QLatin1String("name")).toString(), r.target});
            }
        }
        if (xml.hasError())
            return R::failure(brokenXml(workbookPart, xml));
    }
    if (entries.empty())
        return R::failure(QStringLiteral("Excel 工作簿中没有工作表。"));

    QString sharedPart = folder + QStringLiteral("/sharedStrings.xml");
    QString stylesPart = folder + QStringLiteral("/styles.xml");
    for (const Relation &r : std::as_const(*relations)) {
        if (r.type == u"sharedStrings")
            sharedPart = r.target;
        else if (r.type == u"styles")
            stylesPart = r.target;
    }

    QStringList shared;
    {
        Result<QByteArray> bytes = readPart(zip.get(), sharedPart, limits.maxPartBytes, true);
        if (!bytes)
            return R(bytes.error());
        QXmlStreamReader xml(*bytes);
        while (!bytes->isEmpty() && !xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"si")
                continue;
            if (shared.size() >= limits.maxCells)
                return R::failure(LedgerFile::tooManyCells(limits.maxCells));
            QString text;
            if (!readStringItem(xml, text, limits.maxFieldChars))
                return R::failure(LedgerFile::tooLongField(0, limits.maxFieldChars));
            shared << text;
        }
        if (xml.hasError())
            return R::failure(brokenXml(sharedPart, xml));
    }

    Styles styles;
    {
        Result<QByteArray> bytes = readPart(zip.get(), stylesPart, limits.maxPartBytes, true);
        if (!bytes)
            return R(bytes.error());
        Result<Styles> read = readStyles(*bytes, stylesPart);
        if (!read)
            return R(read.error());
        styles = std::move(*read);
    }

    LedgerWorkbook out;
    qint64 cells = 0;
    for (const SheetEntry &entry : entries) {
        Result<QByteArray> bytes = readPart(zip.get(), entry.part, limits.maxPartBytes);
        if (!bytes)
            return R(bytes.error());
        LedgerTable table;
        table.sheetName = entry.name;
        SheetReader reader(limits, shared, styles, date1904, cells);
        const Result<> read = reader.read(*bytes, entry.part, table);
        if (!read)
            return R(read.error());
        out.sheets.push_back(std::move(table));
    }
    return out;
}

} // namespace XlsxReader
