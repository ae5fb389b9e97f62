#include "import/XlsxReader.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QXmlStreamReader>

#include <unzip.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

namespace XlsxReader {

namespace {

// Far beyond any workbook Excel writes; a file past them is built to make
// the reader hold or do much for nothing.
constexpr int MaxZipEntries = 100'000;
constexpr int MaxSheets = 10'000;
constexpr int MaxRelations = 65'536; // of the kinds the reader needs, in one part
constexpr int MaxCellFormats = 65'536; // Excel allows 64,000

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

const QString NotAWorkbook = QStringLiteral("文件不是有效的 Excel 工作簿（.xlsx）。");

QString broken(const QString &part)
{
    return QStringLiteral("Excel 工作簿已损坏：其中的 %1 无法读取。").arg(part);
}

QString brokenXml(const QString &part, const QXmlStreamReader &xml)
{
    return QStringLiteral("Excel 工作簿已损坏：其中的 %1 在第 %2 行不是有效的 XML。").arg(part).arg(xml.lineNumber());
}

QString tooLargePart(const QString &part, qint64 cap)
{
    return QStringLiteral("Excel 工作簿中的 %1 解压后超过 %2，不像正常的工作簿，没有读入。")
        .arg(part, LedgerFile::sizeText(cap));
}

QString readTwice(const QString &part)
{
    return QStringLiteral("Excel 工作簿中的 %1 被引用了不止一次（如两个工作表指向同一部分），不像正常的工作簿，没有读入。")
        .arg(part);
}

QString unreasonableXml(const QString &part)
{
    return QStringLiteral("Excel 工作簿中的 %1 的 XML 结构不合常理（文档类型声明、过深的嵌套、过多的属性或不是 UTF-8 编码），"
                          "不像 Excel 保存的工作簿，没有读入。")
        .arg(part);
}

QString tooLongRun(const QString &part, qint64 bytes)
{
    return QStringLiteral("Excel 工作簿中的 %1 有一段连续的内容超过 %2，不像正常的工作簿，没有读入。")
        .arg(part, LedgerFile::sizeText(bytes));
}

QString tooMuchText(qint64 cap)
{
    return QStringLiteral("Excel 工作簿中的文字超过 %1，不像正常的工作簿，没有读入。").arg(LedgerFile::sizeText(cap));
}

QString tooMany(const QString &what, int cap)
{
    return QStringLiteral("Excel 工作簿中的%1超过 %2 个，不像正常的工作簿，没有读入。").arg(what).arg(cap);
}

// The longest run of text, comment or attribute value the guard lets
// through: a cell of maxFieldChars characters written with entities
// ("&amp;" is five bytes for one character), and room besides.
qint64 maxRunBytes(const LedgerLimits &limits)
{
    return 8 * limits.maxFieldChars + 64 * 1024;
}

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

    Fault feed(const char *data, qint64 size)
    {
        for (qint64 i = 0; i < size && m_fault == Fault::None; ++i)
            take(data[i]);
        return m_fault;
    }

private:
    enum class State { Text, Open, Bang, Comment, CData, Instruction, StartTag, Value, EndTag };

    void take(char c)
    {
        if (c == '\0')
            return fail(Fault::Unreasonable);
        switch (m_state) {
        case State::Text:
            if (c == '<') {
                m_state = State::Open;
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

    void open(char c)
    {
        const bool first = !m_markupSeen;
        m_markupSeen = true;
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
    void bang(char c)
    {
        static const QByteArray comment("--");
        static const QByteArray cdata("[CDATA[");
        m_bang.append(c);
        if (m_bang == comment)
            m_state = State::Comment;
        else if (m_bang == cdata)
            m_state = State::CData;
        else if (!comment.startsWith(m_bang) && !cdata.startsWith(m_bang))
            fail(Fault::Unreasonable);
    }

    // The last bytes read, as one number: the end of a comment, a CDATA
    // section or an instruction is found without a buffer.
    static constexpr quint32 Tail3(char a, char b, char c)
    {
        return quint32(uchar(a)) << 16 | quint32(uchar(b)) << 8 | uchar(c);
    }

    void until(char c, quint32 end)
    {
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
    void instruction(char c)
    {
        if (m_declaration) {
            m_text.append(c);
            if (m_text.size() > MaxDeclarationBytes)
                return fail(Fault::Unreasonable);
        }
        m_tail = (m_tail << 8 | uchar(c)) & 0xFFFF;
        if (m_tail != (quint32(uchar('?')) << 8 | uchar('>')))
            return grow();
        m_state = State::Text;
        m_run = 0;
        if (m_declaration && !declaresUtf8(m_text))
            fail(Fault::Unreasonable);
    }

    static bool declaresUtf8(const QByteArray &declaration)
    {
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

    void startTag(char c)
    {
        switch (c) {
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
            if (m_nameEnded) {
                m_nameLength = 0;
                m_nameEnded = false;
            }
            if (m_nameLength < int(sizeof m_name))
                m_name[m_nameLength++] = c;
            return tagByte();
        }
    }

    void startElement()
    {
        if (m_scopes.size() >= MaxDepth || m_inScope + m_tagNamespaces > MaxNamespacesInScope)
            return fail(Fault::Unreasonable);
        m_scopes.push_back(m_tagNamespaces);
        m_inScope += m_tagNamespaces;
        toText();
    }

    void emptyElement()
    {
        if (m_inScope + m_tagNamespaces > MaxNamespacesInScope)
            return fail(Fault::Unreasonable);
        toText();
    }

    void endElement()
    {
        if (!m_scopes.empty()) {
            m_inScope -= m_scopes.back();
            m_scopes.pop_back();
        }
        toText();
    }

    void toText()
    {
        m_state = State::Text;
        m_run = 0;
    }

    void tagByte()
    {
        if (++m_tagBytes > MaxTagBytes)
            fail(Fault::Unreasonable);
    }

    void grow()
    {
        if (++m_run > m_maxRun)
            fail(Fault::LongRun);
    }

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

// One part of the zip as the XML parser reads it: unpacked a piece at a
// time, counted against the part's cap and the read's, and watched by an
// XmlGuard. A fault ends the stream (the parser then sees the document end
// too soon); the caller asks the device first.
class PartDevice : public QIODevice
{
public:
    enum class Fault { None, Broken, TooLarge, TooMuchUnpacked, LongRun, Unreasonable };

    PartDevice(unzFile zip, QString part, const LedgerLimits &limits, qint64 &unpacked)
        : m_zip(zip), m_part(std::move(part)), m_limits(limits), m_unpacked(unpacked), m_guard(maxRunBytes(limits))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    ~PartDevice() override
    {
        if (!m_ended)
            unzCloseCurrentFile(m_zip);
    }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_ended || m_fault != Fault::None; }

    Fault fault() const { return m_fault; }

    QString faultText() const
    {
        switch (m_fault) {
        case Fault::None: return {};
        case Fault::Broken: return broken(m_part);
        case Fault::TooLarge: return tooLargePart(m_part, m_limits.maxPartBytes);
        case Fault::TooMuchUnpacked: return LedgerFile::tooMuchUnpacked(m_limits.maxUnpackedBytes);
        case Fault::LongRun: return tooLongRun(m_part, maxRunBytes(m_limits));
        case Fault::Unreasonable: return unreasonableXml(m_part);
        }
        return {};
    }

    // What the parser left unread, read through, so that the zip's checksum
    // of the part is checked: a part is whole or refused.
    bool drain()
    {
        char buffer[16 * 1024];
        while (!atEnd()) {
            if (readData(buffer, sizeof buffer) < 0)
                break;
        }
        return m_fault == Fault::None;
    }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        if (m_fault != Fault::None)
            return -1;
        if (m_ended)
            return 0;
        const int n = unzReadCurrentFile(m_zip, data, unsigned(qMin<qint64>(max, 1 << 20)));
        if (n < 0)
            return fail(Fault::Broken);
        if (n == 0) {
            m_ended = true;
            // Closing checks the checksum of what was read.
            if (unzCloseCurrentFile(m_zip) != UNZ_OK)
                return fail(Fault::Broken);
            return 0;
        }
        m_partBytes += n;
        m_unpacked += n;
        if (m_partBytes > m_limits.maxPartBytes)
            return fail(Fault::TooLarge);
        if (m_unpacked > m_limits.maxUnpackedBytes)
            return fail(Fault::TooMuchUnpacked);
        switch (m_guard.feed(data, n)) {
        case XmlGuard::Fault::None: return n;
        case XmlGuard::Fault::LongRun: return fail(Fault::LongRun);
        case XmlGuard::Fault::Unreasonable: return fail(Fault::Unreasonable);
        }
        return n;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 fail(Fault fault)
    {
        m_fault = fault;
        return -1;
    }

    unzFile m_zip;
    QString m_part;
    const LedgerLimits &m_limits;
    qint64 &m_unpacked;
    XmlGuard m_guard;
    qint64 m_partBytes = 0;
    bool m_ended = false;
    Fault m_fault = Fault::None;
};

struct ZipCloser
{
    void operator()(void *zip) const { unzClose(zip); }
};
using Zip = std::unique_ptr<void, ZipCloser>;
using Part = std::unique_ptr<PartDevice>;

// The zip of one read: its directory, looked up by name (as Office does,
// without regard to case), the parts already read and the bytes unpacked.
class Package
{
public:
    explicit Package(const LedgerLimits &limits) : m_limits(limits) {}

    Result<> open(const QString &path)
    {
        m_zip.reset(unzOpen64(QFile::encodeName(path).constData()));
        if (!m_zip)
            return Result<>::failure(NotAWorkbook);
        // One pass over the directory: unzLocateFile would walk it again
        // for every part.
        int status = unzGoToFirstFile(m_zip.get());
        int entries = 0;
        while (status == UNZ_OK) {
            if (++entries > MaxZipEntries)
                return Result<>::failure(tooMany(QStringLiteral("部分"), MaxZipEntries));
            unz_file_info64 info{};
            char name[1024];
            unz64_file_pos pos{};
            if (unzGetCurrentFileInfo64(m_zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK
                || unzGetFilePos64(m_zip.get(), &pos) != UNZ_OK)
                return Result<>::failure(NotAWorkbook);
            // Longer names are none the workbook refers to.
            if (info.size_filename < sizeof name) {
                const QByteArray key = QByteArray(name, qsizetype(info.size_filename)).toLower();
                if (!m_entries.contains(key))
                    m_entries.insert(key, pos);
            }
            status = unzGoToNextFile(m_zip.get());
        }
        if (status != UNZ_END_OF_LIST_OF_FILE)
            return Result<>::failure(NotAWorkbook);
        return {};
    }

    bool has(const QString &part) const { return m_entries.contains(key(part)); }

    // Whether the parts, at the sizes the zip claims for them, fit in what
    // the read may still unpack: a workbook of many large sheets is refused
    // before the first is unpacked, not after the cap is reached.
    bool claimsFit(const QStringList &parts)
    {
        quint64 claimed = 0;
        for (const QString &part : parts) {
            const auto found = m_entries.constFind(key(part));
            if (found == m_entries.constEnd())
                continue;
            unz64_file_pos pos = *found;
            unz_file_info64 info{};
            if (unzGoToFilePos64(m_zip.get(), &pos) != UNZ_OK
                || unzGetCurrentFileInfo64(m_zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
                continue;
            claimed += qMin(info.uncompressed_size, quint64(m_limits.maxUnpackedBytes) + 1);
        }
        return claimed <= quint64(qMax<qint64>(0, m_limits.maxUnpackedBytes - m_unpacked));
    }

    // The part, opened for streaming; no part (and no failure) when an
    // optional one is missing.
    Result<Part> openPart(const QString &part, bool optional = false)
    {
        const auto found = m_entries.constFind(key(part));
        if (found == m_entries.constEnd()) {
            if (optional)
                return Part();
            return Result<Part>::failure(broken(part));
        }
        unz64_file_pos pos = *found;
        unz_file_info64 info{};
        if (unzGoToFilePos64(m_zip.get(), &pos) != UNZ_OK
            || unzGetCurrentFileInfo64(m_zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return Result<Part>::failure(broken(part));
        // The size the zip claims settles the plain cases before anything is
        // unpacked; the stream is counted all the same.
        if (info.uncompressed_size > quint64(m_limits.maxPartBytes))
            return Result<Part>::failure(tooLargePart(part, m_limits.maxPartBytes));
        if (info.uncompressed_size > quint64(qMax<qint64>(0, m_limits.maxUnpackedBytes - m_unpacked)))
            return Result<Part>::failure(LedgerFile::tooMuchUnpacked(m_limits.maxUnpackedBytes));
        if (unzOpenCurrentFile(m_zip.get()) != UNZ_OK)
            return Result<Part>::failure(broken(part));
        // Two names (or two directory entries) for the same bytes are one
        // part: read once, or a small file could stand for any number of
        // large ones.
        const quint64 data = unzGetCurrentFileZStreamPos64(m_zip.get());
        if (m_read.contains(data)) {
            unzCloseCurrentFile(m_zip.get());
            return Result<Part>::failure(readTwice(part));
        }
        m_read.insert(data);
        return std::make_unique<PartDevice>(m_zip.get(), part, m_limits, m_unpacked);
    }

private:
    static QByteArray key(const QString &part) { return part.toUtf8().toLower(); }

    const LedgerLimits &m_limits;
    Zip m_zip;
    QHash<QByteArray, unz64_file_pos> m_entries;
    QSet<quint64> m_read;
    qint64 m_unpacked = 0;
};

// How a part's reading ended, when its loop ran to the end: the device's
// fault first (it ends the stream, which the parser takes for bad XML),
// then the XML, then the rest of the part and its checksum.
Result<> outcome(PartDevice &device, const QXmlStreamReader &xml, const QString &part)
{
    if (device.fault() != PartDevice::Fault::None)
        return Result<>::failure(device.faultText());
    if (xml.hasError())
        return Result<>::failure(brokenXml(part, xml));
    if (!device.drain())
        return Result<>::failure(device.faultText());
    return {};
}

// A relationship target, made a path inside the zip: relative to the folder
// of the part that points to it, or from the root when it starts with '/'.
QString resolve(const QString &folder, const QString &target)
{
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(folder.isEmpty() ? target : folder + u'/' + target);
}

QString folderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

struct Relation
{
    QString type; // the last word of the type ("worksheet")
    QString target;
};

// The relationships of the kinds wanted, by id; a missing part has none.
Result<QHash<QString, Relation>> readRelations(Package &package, const QString &part, const QString &folder,
                                               const QStringList &kinds, bool optional)
{
    using R = Result<QHash<QString, Relation>>;
    Result<Part> device = package.openPart(part, optional);
    if (!device)
        return R(device.error());
    QHash<QString, Relation> out;
    if (!*device)
        return out;
    QXmlStreamReader xml(device->get());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const auto a = xml.attributes();
        if (a.value(QLatin1String("TargetMode")) == u"External")
            continue;
        const QStringView type = a.value(QLatin1String("Type"));
        const QStringView kind = type.mid(type.lastIndexOf(u'/') + 1);
        if (!kinds.contains(kind))
            continue;
        if (out.size() >= MaxRelations)
            return R::failure(tooMany(QStringLiteral("关系"), MaxRelations));
        out.insert(a.value(QLatin1String("Id")).toString(),
                   Relation{kind.toString(), resolve(folder, a.value(QLatin1String("Target")).toString())});
    }
    if (const Result<> done = outcome(**device, xml, part); !done)
        return R(done.error());
    return out;
}

// The text of the element the reader stands on, the text of its children
// included; stops adding once the text passes maxChars (and says so), but
// reads the element to its end.
bool readText(QXmlStreamReader &xml, QString &text, qint64 maxChars)
{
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
    if (!fits)
        text.clear();
    return fits;
}

// The text of a string item (<si>, <is>): its <t>, or the <t> of each rich
// text run, without the phonetic guides (<rPh>). False when it passes
// maxChars; the item is read to its end either way.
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

// What the reader makes of a cell format's number format.
struct NumberStyle
{
    enum class Kind : quint8 { Plain, Date, Percent };
    Kind kind = Kind::Plain;
    quint8 decimals = 0; // of a percent
};

NumberStyle numberStyle(int id, const QString &code)
{
    if (isDateFormat(id, code))
        return {NumberStyle::Kind::Date, 0};
    const int decimals = percentDecimals(id, code);
    if (decimals >= 0)
        return {NumberStyle::Kind::Percent, quint8(decimals)};
    return {};
}

struct Styles
{
    std::vector<NumberStyle> cellStyles; // by cell format (the s attribute)
};

Result<Styles> readStyles(Package &package, const QString &part)
{
    Result<Part> device = package.openPart(part, true);
    if (!device)
        return Result<Styles>(device.error());
    Styles out;
    if (!*device)
        return out;
    // The custom formats come before the cell formats that use them.
    QHash<int, NumberStyle> custom;
    QXmlStreamReader xml(device->get());
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == u"numFmt") {
            if (custom.size() >= MaxCellFormats)
                return Result<Styles>::failure(tooMany(QStringLiteral("数字格式"), MaxCellFormats));
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            custom.insert(id, numberStyle(id, a.value(QLatin1String("formatCode")).toString()));
        } else if (xml.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (inCellXfs && xml.name() == u"xf") {
            if (out.cellStyles.size() >= size_t(MaxCellFormats))
                return Result<Styles>::failure(tooMany(QStringLiteral("单元格格式"), MaxCellFormats));
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            const auto found = custom.constFind(id);
            out.cellStyles.push_back(found != custom.constEnd() ? *found : numberStyle(id, {}));
            xml.skipCurrentElement();
        }
    }
    if (const Result<> done = outcome(**device, xml, part); !done)
        return Result<Styles>(done.error());
    return out;
}

// What a read has taken so far, across its parts: the cells of all sheets
// and the text held in memory (a shared string once, however many cells
// show it).
struct Taken
{
    qint64 cells = 0;
    qint64 textBytes = 0;
};

bool takeText(Taken &taken, qsizetype chars, const LedgerLimits &limits)
{
    taken.textBytes += qint64(chars) * qint64(sizeof(QChar));
    return taken.textBytes <= limits.maxPartBytes;
}

struct SharedStrings
{
    QStringList texts;
    // Items longer than maxFieldChars: kept out, refused when a cell shows one.
    std::vector<bool> tooLong;
};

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

QString numberText(const QString &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return v;
    return LedgerFile::numberText(d);
}

// "BC12" → row 11, column 54 (from 0); false when it is no reference or lies
// outside the limits.
enum class RefResult { Ok, Bad, TooFar };
RefResult parseRef(QStringView ref, int &row, int &column, const LedgerLimits &limits)
{
    qsizetype i = 0;
    qint64 c = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > limits.maxColumns)
            return RefResult::TooFar;
        ++i;
    }
    qint64 r = 0;
    const qsizetype digits = i;
    while (i < ref.size() && ref[i].isDigit() && ref[i].unicode() < 128) {
        r = r * 10 + (ref[i].unicode() - '0');
        if (r > limits.maxRows)
            return RefResult::TooFar;
        ++i;
    }
    if (c == 0 || r == 0 || i != ref.size() || digits == i)
        return RefResult::Bad;
    row = int(r - 1);
    column = int(c - 1);
    return RefResult::Ok;
}

// The text of a cell and whether it is a shared string's (already counted
// against the read's text).
struct CellText
{
    QString text;
    bool shared = false;
};

class SheetReader
{
public:
    SheetReader(const LedgerLimits &limits, const SharedStrings &shared, const Styles &styles, bool date1904,
                Taken &taken)
        : m_limits(limits), m_shared(shared), m_styles(styles), m_date1904(date1904), m_taken(taken)
    {
    }

    Result<> read(PartDevice &device, const QString &part, LedgerTable &table)
    {
        QXmlStreamReader xml(&device);
        const Result<> read = readCells(xml, part, table);
        // A text without end inside a cell is that cell's too long text.
        if (device.fault() == PartDevice::Fault::LongRun && m_cellRow >= 0)
            return Result<>::failure(LedgerFile::tooLongField(m_cellRow + 1, m_limits.maxFieldChars));
        if (device.fault() != PartDevice::Fault::None)
            return Result<>::failure(device.faultText());
        if (!read)
            return read;
        return outcome(device, xml, part);
    }

private:
    Result<> readCells(QXmlStreamReader &xml, const QString &part, LedgerTable &table)
    {
        int row = -1;
        int column = -1;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto name = xml.name();
            const auto a = xml.attributes();
            if (name == u"row") {
                const QStringView r = a.value(QLatin1String("r"));
                if (r.isEmpty()) {
                    ++row;
                } else {
                    bool ok = false;
                    const qint64 n = r.toLongLong(&ok);
                    if (!ok || n < 1)
                        return Result<>::failure(broken(part));
                    if (n > m_limits.maxRows)
                        return Result<>::failure(LedgerFile::tooManyRows(m_limits.maxRows));
                    row = int(n - 1);
                }
                column = -1;
            } else if (name == u"c") {
                const QStringView ref = a.value(QLatin1String("r"));
                if (ref.isEmpty()) {
                    ++column;
                    if (row < 0)
                        row = 0;
                    if (column >= m_limits.maxColumns)
                        return Result<>::failure(LedgerFile::tooManyColumns(m_limits.maxColumns));
                } else {
                    switch (parseRef(ref, row, column, m_limits)) {
                    case RefResult::Ok: break;
                    case RefResult::Bad: return Result<>::failure(broken(part));
                    case RefResult::TooFar:
                        return Result<>::failure(QStringLiteral("Excel 工作簿中有超出范围的单元格位置（%1），没有读入。")
                                                     .arg(ref.left(20).toString()));
                    }
                }
                m_cellRow = row;
                Result<CellText> text = cellText(xml, a.value(QLatin1String("t")).toString(),
                                                 a.value(QLatin1String("s")).toInt(), part);
                if (!text)
                    return Result<>(text.error());
                m_cellRow = -1;
                if (!text->text.isEmpty()) {
                    const Result<> put = place(table, row, column, *text);
                    if (!put)
                        return put;
                }
            } else if (name == u"mergeCell") {
                const QString ref = a.value(QLatin1String("ref")).toString();
                const qsizetype colon = ref.indexOf(u':');
                int r1, c1, r2, c2;
                if (colon > 0 && parseRef(QStringView(ref).left(colon), r1, c1, m_limits) == RefResult::Ok
                    && parseRef(QStringView(ref).mid(colon + 1), r2, c2, m_limits) == RefResult::Ok && r2 >= r1
                    && c2 >= c1) {
                    if (table.merges.size() >= size_t(m_limits.maxCells))
                        return Result<>::failure(LedgerFile::tooManyCells(m_limits.maxCells));
                    table.merges.push_back({r1, c1, r2 - r1 + 1, c2 - c1 + 1});
                }
            }
        }
        return {};
    }

    // Rows and cells grow as values come, whatever size the sheet claims. A
    // shared string's text is shared, not copied: one long text in many
    // cells costs its length once.
    Result<> place(LedgerTable &table, int row, int column, const CellText &text)
    {
        if (size_t(row) >= table.rows.size()) {
            m_taken.cells += row + 1 - qint64(table.rows.size());
            if (m_taken.cells > m_limits.maxCells)
                return Result<>::failure(LedgerFile::tooManyCells(m_limits.maxCells));
            table.rows.resize(size_t(row) + 1);
        }
        QStringList &cells = table.rows[size_t(row)];
        if (column >= cells.size()) {
            m_taken.cells += column + 1 - cells.size();
            if (m_taken.cells > m_limits.maxCells)
                return Result<>::failure(LedgerFile::tooManyCells(m_limits.maxCells));
            cells.resize(column + 1);
        }
        if (!text.shared && !takeText(m_taken, text.text.size(), m_limits))
            return Result<>::failure(tooMuchText(m_limits.maxPartBytes));
        cells[column] = text.text;
        return {};
    }

    Result<CellText> cellText(QXmlStreamReader &xml, const QString &type, int style, const QString &part)
    {
        using R = Result<CellText>;
        const auto tooLong = [&] { return R::failure(LedgerFile::tooLongField(m_cellRow + 1, m_limits.maxFieldChars)); };
        QString value;
        bool inlineText = false;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"v") {
                value.clear();
                if (!readText(xml, value, m_limits.maxFieldChars))
                    return tooLong();
            } else if (xml.name() == u"is") {
                inlineText = true;
                value.clear();
                if (!readStringItem(xml, value, m_limits.maxFieldChars))
                    return tooLong();
            } else {
                xml.skipCurrentElement();
            }
        }
        if (xml.hasError())
            return R::failure(brokenXml(part, xml));
        if (inlineText || type == u"inlineStr" || type == u"str" || type == u"e" || value.isEmpty())
            return CellText{value};
        if (type == u"s") {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= m_shared.texts.size())
                return R::failure(broken(part));
            if (m_shared.tooLong[size_t(index)])
                return tooLong();
            return CellText{m_shared.texts[index], true};
        }
        if (type == u"b")
            return CellText{value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
        const NumberStyle format = style >= 0 && size_t(style) < m_styles.cellStyles.size()
                                       ? m_styles.cellStyles[size_t(style)]
                                       : NumberStyle{};
        if (type == u"d")
            return CellText{format.kind == NumberStyle::Kind::Date ? value.left(10) : value};
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok && format.kind == NumberStyle::Kind::Date) {
            const QString text = dateText(number, m_date1904);
            if (!text.isEmpty())
                return CellText{text};
        }
        if (ok && std::isfinite(number) && format.kind == NumberStyle::Kind::Percent)
            return CellText{LedgerFile::percentText(number, format.decimals)};
        return CellText{numberText(value)};
    }

    const LedgerLimits &m_limits;
    const SharedStrings &m_shared;
    const Styles &m_styles;
    bool m_date1904;
    Taken &m_taken;
    int m_cellRow = -1; // the row of the cell being read, -1 between cells
};

struct SheetEntry
{
    QString name;
    QString part;
};

// A workbook's outline: its worksheets in order and where the parts they
// share are.
struct Book
{
    std::vector<SheetEntry> sheets;
    bool date1904 = false;
    QString sharedPart;
    QString stylesPart;
};

// The workbook part's sheets with their targets; ids without a worksheet
// relationship (chart and dialog sheets, which hold no cells) are left out.
Result<> readWorkbookPart(Package &package, const QString &part, const QHash<QString, Relation> &relations,
                          Book &book)
{
    Result<Part> device = package.openPart(part);
    if (!device)
        return Result<>(device.error());
    QXmlStreamReader xml(device->get());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == u"workbookPr") {
            const auto v = a.value(QLatin1String("date1904"));
            book.date1904 = v == u"1" || v == u"true";
        } else if (xml.name() == u"sheet") {
            QString id;
            for (const QXmlStreamAttribute &attribute : a) {
                if (attribute.name() == u"id")
                    id = attribute.value().toString();
            }
            const auto r = relations.constFind(id);
            if (r == relations.constEnd() || r->type != u"worksheet")
                continue;
            if (book.sheets.size() >= size_t(MaxSheets))
                return Result<>::failure(tooMany(QStringLiteral("工作表"), MaxSheets));
            book.sheets.push_back({a.value(QLatin1String("name")).toString(), r->target});
        }
    }
    return outcome(**device, xml, part);
}

Result<Book> openBook(Package &package)
{
    using R = Result<Book>;
    // The workbook part is named by the package's relationships; Excel calls
    // it xl/workbook.xml.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    {
        const QString rels = QStringLiteral("_rels/.rels");
        Result<QHash<QString, Relation>> relations =
            readRelations(package, rels, {}, {QStringLiteral("officeDocument")}, true);
        if (!relations)
            return R(relations.error());
        for (const Relation &r : std::as_const(*relations))
            workbookPart = r.target;
    }
    if (!package.has(workbookPart))
        return R::failure(NotAWorkbook);
    const QString folder = folderOf(workbookPart);
    const QString relsPart = (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/")
        + workbookPart.mid(workbookPart.lastIndexOf(u'/') + 1) + QStringLiteral(".rels");
    Result<QHash<QString, Relation>> relations = readRelations(
        package, relsPart, folder,
        {QStringLiteral("worksheet"), QStringLiteral("sharedStrings"), QStringLiteral("styles")}, false);
    if (!relations)
        return R(relations.error());

    Book book;
    if (const Result<> read = readWorkbookPart(package, workbookPart, *relations, book); !read)
        return R(read.error());
    if (book.sheets.empty())
        return R::failure(QStringLiteral("Excel 工作簿中没有工作表。"));
    // Sheets that name one part are refused before anything is unpacked;
    // the package also refuses a part it is asked for twice under other
    // names.
    QSet<QString> parts;
    for (const SheetEntry &sheet : book.sheets) {
        const QString key = sheet.part.toLower();
        if (parts.contains(key))
            return R::failure(readTwice(sheet.part));
        parts.insert(key);
    }

    book.sharedPart = folder + QStringLiteral("/sharedStrings.xml");
    book.stylesPart = folder + QStringLiteral("/styles.xml");
    for (const Relation &r : std::as_const(*relations)) {
        if (r.type == u"sharedStrings")
            book.sharedPart = r.target;
        else if (r.type == u"styles")
            book.stylesPart = r.target;
    }
    return book;
}

Result<> openPackage(Package &package, const QString &path, const LedgerLimits &limits)
{
    using R = Result<>;
    if (const Result<> checked = LedgerFile::checkInputFile(path, limits); !checked)
        return checked;
    QByteArray magic;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return R::failure(LedgerFile::cannotRead(path));
        magic = file.peek(8);
    }
    if (magic.startsWith("\xD0\xCF\x11\xE0"))
        return R::failure(QStringLiteral("文件是旧版 Excel 工作簿（.xls）或已加密的工作簿，不是 .xlsx。"));
    return package.open(path);
}

// The worksheets at the places given (all of them when none is), with the
// parts every sheet needs read once before.
Result<LedgerWorkbook> readSheets(const QString &path, const LedgerLimits &limits, std::optional<int> only)
{
    using R = Result<LedgerWorkbook>;
    Package package(limits);
    if (const Result<> opened = openPackage(package, path, limits); !opened)
        return R(opened.error());
    Result<Book> book = openBook(package);
    if (!book)
        return R(book.error());
    if (only && (*only < 0 || size_t(*only) >= book->sheets.size()))
        return R::failure(LedgerFile::noSuchSheet(*only, qsizetype(book->sheets.size())));

    QStringList parts{book->sharedPart, book->stylesPart};
    for (size_t i = 0; i < book->sheets.size(); ++i) {
        if (!only || size_t(*only) == i)
            parts << book->sheets[i].part;
    }
    if (!package.claimsFit(parts))
        return R::failure(LedgerFile::tooMuchUnpacked(limits.maxUnpackedBytes));

    Taken taken;
    Result<SharedStrings> shared = readSharedStrings(package, book->sharedPart, limits, taken);
    if (!shared)
        return R(shared.error());
    Result<Styles> styles = readStyles(package, book->stylesPart);
    if (!styles)
        return R(styles.error());

    LedgerWorkbook out;
    for (size_t i = 0; i < book->sheets.size(); ++i) {
        if (only && size_t(*only) != i)
            continue;
        const SheetEntry &entry = book->sheets[i];
        Result<Part> device = package.openPart(entry.part);
        if (!device)
            return R(device.error());
        LedgerTable table;
        table.sheetName = entry.name;
        SheetReader reader(limits, *shared, *styles, book->date1904, taken);
        if (const Result<> read = reader.read(**device, entry.part, table); !read)
            return R(read.error());
        out.sheets.push_back(std::move(table));
    }
    return out;
}

// A number format's code as it decides what the format shows: the first
// section (positive numbers), in lower case, without quoted text, escaped
// characters and [brackets] (colours, locales, elapsed hours).
QString bareFormat(const QString &code)
{
    QString bare;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            quoted = c != u'"';
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            ++bracket;
        } else if (c == u']') {
            bracket = qMax(0, bracket - 1);
        } else if (bracket == 0) {
            if (c == u';')
                break;
            bare.append(c.toLower());
        }
    }
    return bare;
}

} // namespace

bool isDateFormat(int id, const QString &code)
{
    // 14-17 and 22 are dates (22 with a time); the ids 27-31, 36, 50-54,
    // 57 and 58 are the year-month-day formats of a Chinese Excel. 18-21
    // and 45-47 are clock times, not dates.
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54)
        || id == 57 || id == 58)
        return true;
    if (id < 164 || code.isEmpty())
        return false;
    // A custom format: y, m or d; an m that stands beside h or s is minutes.
    const QString bare = bareFormat(code);
    if (bare.contains(u'y') || bare.contains(u'd'))
        return true;
    return bare.contains(u'm') && !bare.contains(u'h') && !bare.contains(u's');
}

int percentDecimals(int id, const QString &code)
{
    if (code.isEmpty())
        return id == 9 ? 0 : id == 10 ? 2 : -1;
    // A % in quotes or escaped is a character shown, not a percent.
    const QString bare = bareFormat(code);
    if (!bare.contains(u'%'))
        return -1;
    const qsizetype point = bare.indexOf(u'.');
    int decimals = 0;
    for (qsizetype i = point + 1; point >= 0 && i < bare.size() && decimals < 30; ++i) {
        const QChar c = bare[i];
        if (c != u'0' && c != u'#' && c != u'?')
            break;
        ++decimals;
    }
    return decimals;
}

QString dateText(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return {};
    const qint64 days = qint64(std::floor(serial));
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else {
        // Excel counts 29 February 1900, a day that never was: from day 61 on
        // the count is one ahead; day 60 is shown as the last of February.
        if (days == 0)
            return {};
        if (days == 60)
            return QStringLiteral("1900-02-29");
        date = days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    }
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

Result<LedgerWorkbook> readFile(const QString &path, const LedgerLimits &limits)
{
    return readSheets(path, limits, std::nullopt);
}

Result<QStringList> readSheetNames(const QString &path, const LedgerLimits &limits)
{
    using R = Result<QStringList>;
    Package package(limits);
    if (const Result<> opened = openPackage(package, path, limits); !opened)
        return R(opened.error());
    const Result<Book> book = openBook(package);
    if (!book)
        return R(book.error());
    QStringList names;
    for (const SheetEntry &sheet : book->sheets)
        names << sheet.name;
    return names;
}

Result<LedgerTable> readSheet(const QString &path, int sheet, const LedgerLimits &limits)
{
    Result<LedgerWorkbook> book = readSheets(path, limits, sheet);
    if (!book)
        return Result<LedgerTable>(book.error());
    return std::move(book->sheets.front());
}

} // namespace XlsxReader
