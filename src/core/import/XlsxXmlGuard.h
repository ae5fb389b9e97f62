#pragma once

#include "import/LedgerFile.h"

#include <QByteArray>

#include <vector>

namespace XlsxReader::detail {

// The longest run of text, comment or attribute value the guard lets
// through: a cell of maxFieldChars characters written with entities
// ("&amp;" is five bytes for one character), and room besides.
qint64 maxRunBytes(const LedgerLimits &limits);

// Watches a part's bytes on their way to the XML parser: a lexer that knows
// just enough XML to bound what the parser holds or does for one token.
// QXmlStreamReader keeps a whole text, comment or tag in memory, and it
// would expand the entities a document type declares; no workbook part has
// one. Parts are UTF-8 (a NUL byte or another declared encoding is
// refused), which keeps the markup characters single bytes.
class XmlGuard
{
public:
    enum class Fault { None, LongRun, Unreasonable };

    explicit XmlGuard(qint64 maxRun) : m_maxRun(maxRun) {}

    Fault feed(const char *data, qint64 size);

private:
    enum class State { Text, Open, Bang, Comment, CData, Instruction, StartTag, Value, EndTag };

    void take(char c);
    void open(char c);
    void bang(char c);

    // The last bytes read, as one number: the end of a comment, a CDATA
    // section or an instruction is found without a buffer.
    static constexpr quint32 Tail3(char a, char b, char c)
    {
        return quint32(uchar(a)) << 16 | quint32(uchar(b)) << 8 | uchar(c);
    }

    void until(char c, quint32 end);
    void instruction(char c);
    static bool declaresUtf8(const QByteArray &declaration);
    void startTag(char c);
    void startElement();
    void emptyElement();
    void endElement();
    void toText();
    void tagByte();
    void grow();

    void fail(Fault fault) { m_fault = fault; }

    const qint64 m_maxRun;
    Fault m_fault = Fault::None;
    State m_state = State::Text;
    qint64 m_run = 0;      // bytes of the text, comment or tag's values being read
    qint64 m_tagBytes = 0; // bytes of the tag being read, without its values
    bool m_markupSeen = false;
    bool m_declaration = false;
    QByteArray m_text; // the XML declaration
    QByteArray m_bang;
    quint32 m_tail = 0;
    char m_name[5] = {}; // the first bytes of the attribute name being read
    int m_nameLength = 0;
    bool m_nameEnded = false;
    bool m_lastSlash = false;
    char m_quote = '"';
    int m_attributes = 0;
    int m_tagNamespaces = 0;
    int m_inScope = 0;
    std::vector<int> m_scopes; // namespaces declared by each open element
};

} // namespace XlsxReader::detail
