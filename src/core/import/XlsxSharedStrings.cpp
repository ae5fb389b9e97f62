/*
 * Reads the shared string table into a list of texts, one per si element, with a flag for each
 * text dropped as too long. readStringItem walks one item, skips rPh phonetic runs and joins the
 * text of every t element through readText, within maxFieldChars. takeText adds each kept text to
 * the Taken total, which later sheets also draw on.
 */
#include "import/XlsxSharedStrings.h"

#include "import/XlsxMessages.h"
#include "import/XlsxPackage.h"

#include <QXmlStreamReader>

namespace XlsxReader::detail {

bool readText(QXmlStreamReader &xml, QString &text, qint64 maxChars)
{
    // With maxChars of -1 nothing fits from the start, so the element is walked to its end but no
    // text is added.
    bool fits = text.size() <= maxChars;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: ++depth; break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::Characters:
            if (fits) {
                text += xml.text();
                fits = text.size() <= maxChars;
            }
            break;
        default: break;
        }
    }
    // An overlong text is dropped whole rather than cut: the caller gets an empty string and
    // false.
    if (!fits)
        text.clear();
    return fits;
}

bool readStringItem(QXmlStreamReader &xml, QString &text, qint64 maxChars)
{
    bool fits = true;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"rPh")
                xml.skipCurrentElement();
            else if (xml.name() == u"t")
                fits = readText(xml, text, fits ? maxChars : -1) && fits;
            else
                ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (!fits)
        text.clear();
    return fits;
}

bool takeText(Taken &taken, qsizetype chars, const LedgerLimits &limits)
{
    // Counted at two bytes per QChar against maxPartBytes: 1000 characters add 2000.
    taken.textBytes += qint64(chars) * qint64(sizeof(QChar));
    return taken.textBytes <= limits.maxPartBytes;
}

Result<SharedStrings> readSharedStrings(Package &package, const QString &part, const LedgerLimits &limits,
                                        Taken &taken)
{
    using R = Result<SharedStrings>;
    Result<Part> device = package.openPart(part, true);
    if (!device)
        return R(device.error());
    SharedStrings out;
    if (!*device)
        return out;
    QXmlStreamReader xml(device->get());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"si")
            continue;
        if (out.texts.size() >= limits.maxCells)
            return R::failure(LedgerFile::tooManyCells(limits.maxCells));
        QString text;
        const bool fits = readStringItem(xml, text, limits.maxFieldChars);
        if (!takeText(taken, text.size(), limits))
            return R::failure(tooMuchText(limits.maxPartBytes));
        out.texts << text;
        out.tooLong.push_back(!fits);
    }
    if (const Result<> done = outcome(**device, xml, part); !done)
        return R(done.error());
    return out;
}

} // namespace XlsxReader::detail
