/*
 * Reads one text after another from a string table split over several records, treating the parts
 * as one stream. text() reads the header through number(), which moves on to the next part
 * whenever the current one is used up. The characters come in chunks, and each new part opens with
 * a byte whose low bit sets one or two bytes per character. skip() then passes over the runs and
 * the phonetic block, so each call ends at the next text's header.
 */
#include "import/XlsStringTableReader.h"

#include "import/XlsLittleEndian.h"

namespace XlsReader::detail::Biff {

std::optional<QString> StringTableReader::text()
{
    quint32 length = 0;
    quint32 flags = 0;
    quint32 runs = 0;
    quint32 phonetic = 0;
    if (!number(2, length) || !number(1, flags) || ((flags & 0x08) && !number(2, runs))
        || ((flags & 0x04) && !number(4, phonetic)))
        return std::nullopt;
    QString out;
    bool wide = flags & 0x01;
    while (length > 0) {
        if (atEnd()) {
            if (!nextPart() || atEnd())
                return std::nullopt;
            wide = uchar(part()[m_at++]) & 0x01;
        }
        const qsizetype left = part().size() - m_at;
        // Only whole characters of this part are taken. With one byte left and wide characters n
        // is 0, and the text fails rather than loop.
        const quint32 n = quint32(qMin<qint64>(length, wide ? left / 2 : left));
        if (n == 0)
            return std::nullopt;
        for (quint32 i = 0; i < n; ++i)
            out.append(QChar(wide ? le16(part(), m_at + 2 * qsizetype(i)) : uchar(part()[m_at + i])));
        m_at += qsizetype(n) * (wide ? 2 : 1);
        length -= n;
    }
    // The formatting runs and the phonetic block say nothing freexl reads.
    if (!skip(4 * quint64(runs) + phonetic))
        return std::nullopt;
    return out;
}

bool StringTableReader::nextPart()
{
    if (m_part + 1 >= m_parts.size())
        return false;
    ++m_part;
    m_at = 0;
    return true;
}

bool StringTableReader::number(int bytes, quint32 &value)
{
    value = 0;
    for (int i = 0; i < bytes; ++i) {
        while (atEnd()) {
            if (!nextPart())
                return false;
        }
        value |= quint32(uchar(part()[m_at++])) << (8 * i);
    }
    return true;
}

bool StringTableReader::skip(quint64 bytes)
{
    while (bytes > 0) {
        while (atEnd()) {
            if (!nextPart())
                return false;
        }
        const qsizetype step = qsizetype(qMin<quint64>(bytes, quint64(part().size() - m_at)));
        m_at += step;
        bytes -= quint64(step);
    }
    return true;
}

} // namespace XlsReader::detail::Biff
