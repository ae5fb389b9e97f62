#pragma once

#include <QString>

class QXmlStreamReader;

// What the .xlsx reader says when a workbook is refused, one wording for
// every part it reads.
namespace XlsxReader::detail {

extern const QString NotAWorkbook;

QString broken(const QString &part);
QString brokenXml(const QString &part, const QXmlStreamReader &xml);
QString tooLargePart(const QString &part, qint64 cap);
QString readTwice(const QString &part);
QString unreasonableXml(const QString &part);
QString tooLongRun(const QString &part, qint64 bytes);
QString tooMuchText(qint64 cap);
QString tooMany(const QString &what, int cap);

} // namespace XlsxReader::detail
