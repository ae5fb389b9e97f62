#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace XlsReader::detail {

// Empty texts. libfreexl 1.0.6 takes an empty text in a workbook of the
// Excel 97–2003 format (BIFF8) for the mark of a crafted file and refuses the
// whole workbook: an empty entry of the shared string table (what
// LibreOffice and many export tools write for a cell that holds "" rather
// than nothing), a text cell (LABEL) without characters, an empty number
// format, a sheet without a name. It says so by opening "fine" without a
// workbook. Such a workbook is mended before freexl reads it again: its
// workbook stream is taken out of the compound file, each cell that shows an
// empty text becomes a blank cell (the empty entries leave the string table,
// the entries after them move up), an empty number format or sheet name gets
// a one-space stand-in, and the stream goes into a compound file of its own.
// A string table that loses entries is written anew without what freexl does
// not read (formatting runs, phonetic blocks, the table's index), and each
// sheet's start offset follows its sheet; the other records stay as they were.

struct MendedCopy
{
    QString path;
    std::vector<int> unnamedSheets;
};

// The workbook at path mended into a file in folder; nothing when there is
// nothing to mend or no folder to write to.
std::optional<MendedCopy> mendedCopy(const QString &path, const QString &folder);

} // namespace XlsReader::detail
