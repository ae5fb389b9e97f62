#pragma once

// Reading back a workbook as a spreadsheet reads it: the parts of the zip
// (with unzip, as a user would look inside), the cells of a worksheet with
// their stored type, value and number format.
#include <QByteArray>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QXmlStreamReader>

#include <vector>

namespace XlsxParts {

// One part of the workbook ("xl/workbook.xml"); empty when it cannot be read.
inline QByteArray part(const QString &xlsx, const QString &member)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, member});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

struct Cell
{
    QString type;       // the t attribute: "" (a number), "inlineStr", "s", "str", "b"
    QString value;      // <v> of a number, the text of an inline string
    QString formatCode; // the number format of the cell's style ("General" when none)
};

// The number format of every cell format (cellXfs), in order.
inline std::vector<QString> cellFormatCodes(const QByteArray &styles)
{
    QHash<QString, QString> codes{{QStringLiteral("0"), QStringLiteral("General")},
                                  {QStringLiteral("4"), QStringLiteral("#,##0.00")},
                                  {QStringLiteral("14"), QStringLiteral("m/d/yyyy")}};
    std::vector<QString> out;
    QXmlStreamReader xml(styles);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == u"numFmt")
            codes.insert(a.value(QLatin1String("numFmtId")).toString(),
                         a.value(QLatin1String("formatCode")).toString());
        else if (xml.name() == u"cellXfs")
            inCellXfs = true;
        else if (inCellXfs && xml.name() == u"xf")
            out.push_back(codes.value(a.value(QLatin1String("numFmtId")).toString(), QStringLiteral("?")));
    }
    return out;
}

// The cells of worksheet n (from 1) that hold a value, by reference ("B4").
inline QHash<QString, Cell> cells(const QString &xlsx, int n = 1)
{
    const std::vector<QString> formats = cellFormatCodes(part(xlsx, QStringLiteral("xl/styles.xml")));
    QHash<QString, Cell> out;
    QXmlStreamReader xml(part(xlsx, QStringLiteral("xl/worksheets/sheet%1.xml").arg(n)));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"c")
            continue;
        const auto a = xml.attributes();
        const QString ref = a.value(QLatin1String("r")).toString();
        Cell cell;
        cell.type = a.value(QLatin1String("t")).toString();
        const size_t style = a.value(QLatin1String("s")).toUInt();
        cell.formatCode = style < formats.size() ? formats[style] : QStringLiteral("General");
        bool hasValue = false;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"v" || xml.name() == u"t") {
                cell.value = xml.readElementText();
                hasValue = true;
            } else if (xml.name() != u"is") {
                xml.skipCurrentElement();
            }
        }
        if (hasValue)
            out.insert(ref, cell);
    }
    return out;
}

// The first cell whose value is the text or number given, or "" when none.
inline QString find(const QHash<QString, Cell> &cells, const QString &value)
{
    QString best;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        if (it->value == value && (best.isEmpty() || it.key() < best))
            best = it.key();
    }
    return best;
}

} // namespace XlsxParts
