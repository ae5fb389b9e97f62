/*
 * Implements XmlGuard, a byte-by-byte state machine that a part's bytes pass through before the
 * XML parser. feed hands each byte to take, which dispatches on m_state to handlers for text,
 * markup openings, comments, CDATA, instructions, tags and attribute values. Text, comment, CDATA,
 * instruction and attribute-value bytes count toward m_run and give LongRun past the limit. Too
 * many tag bytes, attributes, namespaces or levels, a document type declaration, a NUL byte or a
 * non-UTF-8 declaration give Unreasonable.
 */
#include "import/XlsxXmlGuard.h"

#include <cstring>

namespace XlsxReader::detail {

namespace {

// What one tag may hold. QXmlStreamReader compares every attribute of a tag
// with every other and looks each prefix up through all namespace
// declarations in scope, so both are kept small; a tag of Excel's has a
// dozen attributes, a part a dozen namespaces. Attribute values (a
// selection of many ranges can be long) count against the run limit.
constexpr int MaxAttributes = 128;
constexpr int MaxNamespacesInScope = 64;
constexpr int MaxDepth = 64;
constexpr qint64 MaxTagBytes = 16 * 1024; // a tag without its attribute values
constexpr qint64 MaxDeclarationBytes = 1024;

} // namespace

// With maxFieldChars of 1000 this gives 8·1000 + 65536 = 73,536 bytes.
qint64 maxRunBytes(const LedgerLimits &limits)
{
    return 8 * limits.maxFieldChars + 64 * 1024;
}

XmlGuard::Fault XmlGuard::feed(const char *data, qint64 size)
{
    // Stops at the first fault; nothing resets m_fault, so every later feed returns that fault at
    // once.
    for (qint64 i = 0; i < size && m_fault == Fault::None; ++i)
        take(data[i]);
    return m_fault;
}

void XmlGuard::take(char c)
{
    // A NUL byte is refused in any state.
    if (c == '\0')
        return fail(Fault::Unreasonable);
    switch (m_state) {
    case State::Text:
        if (c == '<') {
            m_state = State::Open;
            // Runs are measured from the last markup, so text is bounded per piece between tags,
            // not per part.
            m_run = 0;
            return;
        }
        return grow();
    case State::Open: return open(c);
    case State::Bang: return bang(c);
    case State::Comment: return until(c, Tail3('-', '-', '>'));
    case State::CData: return until(c, Tail3(']', ']', '>'));
    case State::Instruction: return instruction(c);
    case State::StartTag: return startTag(c);
    case State::Value:
        if (c == m_quote) {
            m_state = State::StartTag;
            m_nameEnded = true;
            return;
        }
        return grow();
    case State::EndTag:
        if (c == '>')
            return endElement();
        return tagByte();
    }
}

void XmlGuard::open(char c)
{
    // Only the first markup of the part can be the XML declaration; every later <? is an ordinary
    // instruction.
    const bool first = !m_markupSeen;
    m_markupSeen = true;
    // Cleared so that bytes before this markup cannot complete the end of a comment, CDATA section
    // or instruction.
    m_tail = 0;
    m_tagBytes = 1;
    switch (c) {
    case '!':
        m_state = State::Bang;
        m_bang.clear();
        return;
    case '?':
        m_state = State::Instruction;
        m_declaration = first;
        m_text.clear();
        return;
    case '/': m_state = State::EndTag; return;
    default:
        // The element name's first byte is not copied into m_name, which tracks attribute names.
        m_state = State::StartTag;
        m_attributes = 0;
        m_tagNamespaces = 0;
        m_nameLength = 0;
        m_nameEnded = false;
        m_lastSlash = false;
        return;
    }
}

// "<!--" opens a comment, "<![CDATA[" a CDATA section; "<!DOCTYPE"
// (with its entities) is refused.
void XmlGuard::bang(char c)
{
    static const QByteArray comment("--");
    static const QByteArray cdata("[CDATA[");
    // "<!D" gives "D", a prefix of neither, and fails; "<!-" waits for one more byte.
    m_bang.append(c);
    if (m_bang == comment)
        m_state = State::Comment;
    else if (m_bang == cdata)
        m_state = State::CData;
    else if (!comment.startsWith(m_bang) && !cdata.startsWith(m_bang))
        fail(Fault::Unreasonable);
}

void XmlGuard::until(char c, quint32 end)
{
    // Keeps the last three bytes, so the value equals end only when "-->" or "]]>" arrive in a
    // row.
    m_tail = (m_tail << 8 | uchar(c)) & 0xFFFFFF;
    if (m_tail == end) {
        m_state = State::Text;
        m_run = 0;
        return;
    }
    grow();
}

// The XML declaration, the first markup of a part, may name an
// encoding; anything but UTF-8 is refused.
void XmlGuard::instruction(char c)
{
    if (m_declaration) {
        m_text.append(c);
        // The declaration is kept for declaresUtf8, up to 1024 bytes.
        if (m_text.size() > MaxDeclarationBytes)
            return fail(Fault::Unreasonable);
    }
    // Two bytes are enough to spot "?>".
    m_tail = (m_tail << 8 | uchar(c)) & 0xFFFF;
    if (m_tail != (quint32(uchar('?')) << 8 | uchar('>')))
        return grow();
    m_state = State::Text;
    m_run = 0;
    if (m_declaration && !declaresUtf8(m_text))
        fail(Fault::Unreasonable);
}

bool XmlGuard::declaresUtf8(const QByteArray &declaration)
{
    // No encoding means UTF-8. Otherwise the name lies between the first quote after "encoding"
    // and the same quote again: encoding='UTF-8' gives "utf-8"; an unquoted or unclosed value is
    // refused.
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return true;
    qsizetype open = at;
    while (open < declaration.size() && declaration[open] != '"' && declaration[open] != '\'')
        ++open;
    if (open == declaration.size())
        return false;
    const qsizetype close = declaration.indexOf(declaration[open], open + 1);
    if (close < 0)
        return false;
    const QByteArray name = declaration.mid(open + 1, close - open - 1).trimmed().toLower();
    return name == "utf-8" || name == "utf8";
}

void XmlGuard::startTag(char c)
{
    switch (c) {
    // A quote opens an attribute value. m_name keeps at most five bytes, so any attribute name
    // starting with xmlns, xmlns:x as well as xmlns, counts as a namespace declaration.
    case '"':
    case '\'':
        m_quote = c;
        m_state = State::Value;
        m_lastSlash = false;
        if (++m_attributes > MaxAttributes)
            return fail(Fault::Unreasonable);
        if (m_nameLength == 5 && std::memcmp(m_name, "xmlns", 5) == 0)
            ++m_tagNamespaces;
        return;
    case '>': return m_lastSlash ? emptyElement() : startElement();
    case '/':
        // m_lastSlash tells whether "/" was the last byte other than whitespace, so "/>" closes an
        // empty element; a quote, "=" or a name byte clears it.
        m_lastSlash = true;
        m_nameEnded = true;
        return tagByte();
    case '=':
    case ' ':
    case '\t':
    case '\r':
    case '\n':
        m_nameEnded = true;
        if (c == '=')
            m_lastSlash = false;
        return tagByte();
    default:
        m_lastSlash = false;
        // The first byte after whitespace, "=", "/" or a value starts a new attribute name.
        if (m_nameEnded) {
            m_nameLength = 0;
            m_nameEnded = false;
        }
        if (m_nameLength < int(sizeof m_name))
            m_name[m_nameLength++] = c;
        return tagByte();
    }
}

void XmlGuard::startElement()
{
    // An element pushes the namespaces its tag declared and its end tag pops them; an empty
    // element only checks the count, as its declarations leave scope at once.
    if (m_scopes.size() >= MaxDepth || m_inScope + m_tagNamespaces > MaxNamespacesInScope)
        return fail(Fault::Unreasonable);
    m_scopes.push_back(m_tagNamespaces);
    m_inScope += m_tagNamespaces;
    toText();
}

void XmlGuard::emptyElement()
{
    if (m_inScope + m_tagNamespaces > MaxNamespacesInScope)
        return fail(Fault::Unreasonable);
    toText();
}

void XmlGuard::endElement()
{
    // An end tag with nothing open changes no count.
    if (!m_scopes.empty()) {
        m_inScope -= m_scopes.back();
        m_scopes.pop_back();
    }
    toText();
}

void XmlGuard::toText()
{
    m_state = State::Text;
    m_run = 0;
}

void XmlGuard::tagByte()
{
    // Values do not count here; they go through grow.
    if (++m_tagBytes > MaxTagBytes)
        fail(Fault::Unreasonable);
}

void XmlGuard::grow()
{
    // m_run is reset on entering markup and on returning to text, so all attribute values of one
    // tag add up together.
    if (++m_run > m_maxRun)
        fail(Fault::LongRun);
}

} // namespace XlsxReader::detail
