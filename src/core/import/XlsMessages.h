#pragma once

#include <QString>

// What the .xls reader says when a workbook is refused, in the parent and in
// the child process alike.
namespace XlsReader::detail {

QString notAWorkbook(const QString &path);

extern const QString Encrypted;

// A compound file without a workbook stream: what Office writes for an
// encrypted .xlsx, or a Word or PowerPoint document.
extern const QString NoWorkbookStream;

// freexl gives up on a sheet whose cells would take more memory than it
// allows itself, and then hands back no workbook at all.
extern const QString Unreasonable;

extern const QString BadCharacters;

QString brokenSheet(const QString &name);

QString tooMuchText(qint64 cap);

} // namespace XlsReader::detail
