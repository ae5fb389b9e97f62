#pragma once

#include "base/Result.h"
#include "import/LedgerFile.h"

#include <QString>
#include <QStringList>

#include <vector>

class QXmlStreamReader;

namespace XlsxReader::detail {

class Package;

// The text of the element the reader stands on, the text of its children
// included; stops adding once the text passes maxChars (and says so), but
// reads the element to its end.
bool readText(QXmlStreamReader &xml, QString &text, qint64 maxChars);

// The text of a string item (<si>, <is>): its <t>, or the <t> of each rich
// text run, without the phonetic guides (<rPh>). False when it passes
// maxChars; the item is read to its end either way.
bool readStringItem(QXmlStreamReader &xml, QString &text, qint64 maxChars);

// What a read has taken so far, across its parts: the cells of all sheets
// and the text held in memory (a shared string once, however many cells
// show it).
struct Taken
{
    qint64 cells = 0;
    qint64 textBytes = 0;
};

bool takeText(Taken &taken, qsizetype chars, const LedgerLimits &limits);

struct SharedStrings
{
    QStringList texts;
    // Items longer than maxFieldChars: kept out, refused when a cell shows one.
    std::vector<bool> tooLong;
};

Result<SharedStrings> readSharedStrings(Package &package, const QString &part, const LedgerLimits &limits,
                                        Taken &taken);

} // namespace XlsxReader::detail
