#pragma once

#include "import/LedgerFile.h"

#include <QByteArray>
#include <QString>

// Text tables as Excel and bookkeeping programs save them (.csv, .txt): the
// encoding (UTF-8 with or without a byte order mark; UTF-16 with one, or
// without one when the first 4 KB hold the zero bytes of UTF-16 in one byte
// order, which UTF-8 and GB18030 text never holds; else GB18030) and the
// delimiter (comma, tab or semicolon) are found from the bytes; quoted fields
// may hold delimiters, doubled quotes and line breaks.
namespace CsvReader {

enum class Encoding { Utf8, Utf16LE, Utf16BE, Gb18030 };

struct Text
{
    LedgerTable table;
    Encoding encoding = Encoding::Utf8;
    QChar delimiter = u',';
};

Result<Text> readFile(const QString &path, const LedgerLimits &limits = {});
Result<Text> readBytes(const QByteArray &bytes, const LedgerLimits &limits = {});

// Whether this Qt can decode GB18030 (it needs ICU or the system's iconv).
bool canDecodeGb18030();

} // namespace CsvReader
