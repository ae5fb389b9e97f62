#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The compound file (the container of an .xls): sectors of 512 or 4096 bytes
// after a header, chained by an allocation table; small streams live in
// 64-byte sectors of a stream of their own.
namespace XlsReader::detail::Compound {

// The workbook stream ("Workbook", or "Book" for Excel 5), read as the format
// lays it out; nothing when the file does not add up.
std::optional<QByteArray> workbookStream(const QByteArray &file);

// A compound file of 4096-byte sectors holding the workbook stream alone,
// written to path. The stream is padded with zeros (which read as its end)
// to more than 4096 bytes, so that it needs no small sectors.
bool write(const QString &path, const QByteArray &stream);

} // namespace XlsReader::detail::Compound
