#include "import/XlsxStyles.h"

#include "import/XlsxMessages.h"
#include "import/XlsxPackage.h"
#include "import/XlsxReader.h"

#include <QDate>
#include <QHash>
#include <QXmlStreamReader>

#include <cmath>

namespace XlsxReader::detail {

namespace {

// Far beyond any workbook Excel writes; a file past it is built to make the
// reader hold or do much for nothing.
constexpr int MaxCellFormats = 65'536; // Excel allows 64,000

NumberStyle numberStyle(int id, const QString &code)
{
    if (isDateFormat(id, code))
        return {NumberStyle::Kind::Date, 0};
    const int decimals = percentDecimals(id, code);
    if (decimals >= 0)
        return {NumberStyle::Kind::Percent, quint8(decimals)};
    return {};
}

} // namespace

Result<Styles> readStyles(Package &package, const QString &part)
{
    Result<Part> device = package.openPart(part, true);
    if (!device)
        return Result<Styles>(device.error());
    Styles out;
    if (!*device)
        return out;
    // The custom formats come before the cell formats that use them.
    QHash<int, NumberStyle> custom;
    QXmlStreamReader xml(device->get());
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == u"numFmt") {
            if (custom.size() >= MaxCellFormats)
                return Result<Styles>::failure(tooMany(QStringLiteral("数字格式"), MaxCellFormats));
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            custom.insert(id, numberStyle(id, a.value(QLatin1String("formatCode")).toString()));
        } else if (xml.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (inCellXfs && xml.name() == u"xf") {
            if (out.cellStyles.size() >= size_t(MaxCellFormats))
                return Result<Styles>::failure(tooMany(QStringLiteral("单元格格式"), MaxCellFormats));
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            const auto found = custom.constFind(id);
            out.cellStyles.push_back(found != custom.constEnd() ? *found : numberStyle(id, {}));
            xml.skipCurrentElement();
        }
    }
    if (const Result<> done = outcome(**device, xml, part); !done)
        return Result<Styles>(done.error());
    return out;
}

} // namespace XlsxReader::detail

namespace XlsxReader {

namespace {

// A number format's code as it decides what the format shows: the first
// section (positive numbers), in lower case, without quoted text, escaped
// characters and [brackets] (colours, locales, elapsed hours).
QString bareFormat(const QString &code)
{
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
            if (c == u';')
                break;
            bare.append(c.toLower());
        }
    }
    return bare;
}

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
    // A custom format: y, m or d; an m that stands beside h or s is minutes.
    const QString bare = bareFormat(code);
    if (bare.contains(u'y') || bare.contains(u'd'))
        return true;
    return bare.contains(u'm') && !bare.contains(u'h') && !bare.contains(u's');
}

int percentDecimals(int id, const QString &code)
{
    if (code.isEmpty())
        return id == 9 ? 0 : id == 10 ? 2 : -1;
    // A % in quotes or escaped is a character shown, not a percent.
    const QString bare = bareFormat(code);
    if (!bare.contains(u'%'))
        return -1;
    const qsizetype point = bare.indexOf(u'.');
    int decimals = 0;
    for (qsizetype i = point + 1; point >= 0 && i < bare.size() && decimals < 30; ++i) {
        const QChar c = bare[i];
        if (c != u'0' && c != u'#' && c != u'?')
            break;
        ++decimals;
    }
    return decimals;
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

} // namespace XlsxReader
