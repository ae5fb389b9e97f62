#include "import/CsvReader.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <map>
#include <optional>

namespace CsvReader {

namespace {

constexpr qint64 ChunkBytes = 64 * 1024;
// The text the delimiter is judged on: the first lines, not the whole file.
constexpr qsizetype SampleChars = 64 * 1024;
constexpr int SampleRecords = 20;

const QChar Delimiters[] = {u',', u'\t', u';'};

// Splits text into records and fields. Fed piece by piece, so that a file is
// never held whole; stops at the first limit it meets.
class Parser
{
public:
    Parser(const LedgerLimits &limits, QChar delimiter, LedgerTable &table)
        : m_limits(limits), m_delimiter(delimiter), m_table(table)
    {
    }

    bool feed(QStringView text)
    {
        for (const QChar c : text) {
            if (!take(c))
                return false;
        }
        return true;
    }

    bool finish()
    {
        if (m_state == State::Quoted)
            return fail(QStringLiteral("文件第 %1 行的引号没有闭合：从这个引号到文件末尾都成了一个单元格，没有读入。"
                                       "请检查第 %1 行的引号后再试。")
                            .arg(m_fieldLine));
        if (m_state == State::FieldStart && m_record.isEmpty() && !m_quoted)
            return true;
        return endRecord();
    }

    const QString &error() const { return m_error; }

private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };

    bool take(QChar c)
    {
        const bool afterCr = m_afterCr;
        m_afterCr = false;
        if (m_state == State::FieldStart) {
            m_fieldLine = m_line;
            m_fieldLines = 1;
        }
        switch (m_state) {
        case State::Quoted:
            if (c == u'"') {
                m_state = State::QuoteInQuoted;
                return true;
            }
            // A line break inside the quotes: "\r\n" counts once.
            if ((c == u'\n' && !afterCr) || c == u'\r') {
                if (!lineInField())
                    return false;
            }
            m_afterCr = c == u'\r';
            return append(c);
        case State::QuoteInQuoted:
            if (c == u'"') {
                m_state = State::Quoted;
                return append(c);
            }
            // The closing quote; what follows it up to the delimiter is kept
            // as written, as Excel does.
            m_state = State::Unquoted;
            break;
        case State::FieldStart:
            if (c == u'"') {
                m_state = State::Quoted;
                m_quoted = true;
                return true;
            }
            break;
        case State::Unquoted:
            break;
        }
        if (c == m_delimiter)
            return endField();
        if (c == u'\r') {
            m_afterCr = true;
            return endRecord();
        }
        if (c == u'\n') {
            if (afterCr)
                return true;
            return endRecord();
        }
        m_state = State::Unquoted;
        return append(c);
    }

    // A quote never closed makes the rest of the file one cell: a ledger
    // that loses its last hundred thousand lines that way must not pass for
    // one odd row. No real note runs to maxFieldLines lines.
    bool lineInField()
    {
        ++m_line;
        if (++m_fieldLines > m_limits.maxFieldLines)
            return fail(QStringLiteral("文件第 %1 行的引号到第 %2 行仍没有闭合（一个单元格最多 %3 行），没有读入。"
                                       "请检查第 %1 行的引号后再试。")
                            .arg(m_fieldLine)
                            .arg(m_line)
                            .arg(m_limits.maxFieldLines));
        return true;
    }

    bool append(QChar c)
    {
        if (m_field.size() >= m_limits.maxFieldChars)
            return fail(LedgerFile::tooLongField(m_fieldLine, m_limits.maxFieldChars));
        m_field.append(c);
        return true;
    }

    bool endField()
    {
        if (++m_cells > m_limits.maxCells)
            return fail(LedgerFile::tooManyCells(m_limits.maxCells));
        if (m_record.size() >= m_limits.maxColumns)
            return fail(LedgerFile::tooManyColumns(m_limits.maxColumns));
        m_record.append(m_field);
        m_field.clear();
        m_state = State::FieldStart;
        m_quoted = false;
        return true;
    }

    bool endRecord()
    {
        const bool blank = m_record.isEmpty() && m_field.isEmpty() && !m_quoted;
        if (!blank && !endField())
            return false;
        if (m_table.rowCount() >= m_limits.maxRows)
            return fail(LedgerFile::tooManyRows(m_limits.maxRows));
        m_table.rows.push_back(m_record);
        m_record.clear();
        m_state = State::FieldStart;
        m_quoted = false;
        ++m_line;
        return true;
    }

    bool fail(const QString &text)
    {
        m_error = text;
        return false;
    }

    const LedgerLimits &m_limits;
    QChar m_delimiter;
    LedgerTable &m_table;
    State m_state = State::FieldStart;
    QString m_field;
    QStringList m_record;
    bool m_quoted = false;
    bool m_afterCr = false;
    qint64 m_cells = 0;
    int m_line = 1;
    int m_fieldLine = 1;  // where the field being read begins
    int m_fieldLines = 1; // the lines it spans so far
    QString m_error;
};

// The number of fields of each of the first records when split at
// delimiter; a sample cut short loses its last, incomplete record.
std::vector<int> fieldCounts(QStringView sample, QChar delimiter, bool whole)
{
    std::vector<int> counts;
    int fields = 1;
    bool quoted = false;
    bool blank = true;
    qsizetype i = 0;
    for (; i < sample.size() && int(counts.size()) < SampleRecords; ++i) {
        const QChar c = sample[i];
        if (c == u'"') {
            quoted = !quoted;
            blank = false;
        } else if (quoted) {
            continue;
        } else if (c == delimiter) {
            ++fields;
            blank = false;
        } else if (c == u'\r' || c == u'\n') {
            if (!blank)
                counts.push_back(fields);
            fields = 1;
            blank = true;
        } else {
            blank = false;
        }
    }
    if (whole && i == sample.size() && !blank && int(counts.size()) < SampleRecords)
        counts.push_back(fields);
    return counts;
}

// The delimiter that splits the first records most consistently into more
// than one field; a comma when none splits them.
QChar findDelimiter(QStringView sample, bool whole)
{
    QChar best = u',';
    std::pair<int, int> bestScore{0, 0}; // records agreeing, fields in each
    for (const QChar d : Delimiters) {
        const std::vector<int> counts = fieldCounts(sample, d, whole);
        std::map<int, int> frequency;
        for (int n : counts) {
            if (n > 1)
                ++frequency[n];
        }
        for (const auto &[fields, records] : frequency) {
            const std::pair<int, int> score{records, fields};
            if (score > bestScore) {
                bestScore = score;
                best = d;
            }
        }
    }
    return best;
}

// UTF-16 without a byte order mark, as some programs write their
// tab-separated exports. UTF-8 and GB18030 use the byte 0 for nothing but the
// character U+0000, which no text table holds; UTF-16 writes one as the high
// byte of every character below U+0100: the digits, delimiters and line
// breaks every table is full of. So the first 4 KB are UTF-16 when
//  - more zero bytes sit on one side than on the other: at odd places the
//    high byte comes second (little-endian), at even places first
//    (big-endian). Characters such as 一 and 开 (U+4E00, U+5F00) put theirs
//    on the other side, but they are far fewer than the ASCII of a table;
//  - there are at least 2 of them there, and at least one for every 32
//    characters (a stray 0 in UTF-8 text is not UTF-16);
//  - read that way, the bytes are text: no U+0000, no control characters but
//    tab and line breaks, no half of a surrogate pair (but one cut off by the
//    end of the sample), no U+FFFE or U+FFFF.
constexpr qsizetype Utf16SampleBytes = 4096;

std::optional<Encoding> utf16WithoutMark(QByteArrayView sample)
{
    sample = sample.first(sample.size() & ~qsizetype(1));
    const qsizetype units = sample.size() / 2;
    qsizetype zerosEven = 0;
    qsizetype zerosOdd = 0;
    for (qsizetype i = 0; i < sample.size(); ++i) {
        if (sample[i] == '\0')
            ++(i % 2 ? zerosOdd : zerosEven);
    }
    if (zerosEven == zerosOdd)
        return std::nullopt;
    const bool littleEndian = zerosOdd > zerosEven;
    const qsizetype high = littleEndian ? zerosOdd : zerosEven;
    if (high < 2 || high * 32 < units)
        return std::nullopt;
    const auto byte = [&](qsizetype at) { return uchar(sample[at]); };
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t c = littleEndian ? char16_t(byte(2 * i) | byte(2 * i + 1) << 8)
                                        : char16_t(byte(2 * i) << 8 | byte(2 * i + 1));
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || (c >= 0x7F && c < 0xA0) || c == 0xFFFE
            || c == 0xFFFF || QChar::isLowSurrogate(c))
            return std::nullopt;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 == units)
                break;
            const char16_t low = littleEndian ? char16_t(byte(2 * i + 2) | byte(2 * i + 3) << 8)
                                              : char16_t(byte(2 * i + 2) << 8 | byte(2 * i + 3));
            if (!QChar::isLowSurrogate(low))
                return std::nullopt;
            ++i;
        }
    }
    return littleEndian ? Encoding::Utf16LE : Encoding::Utf16BE;
}

QString notUtf8NoGb18030()
{
    return QStringLiteral("文件不是 UTF-8 编码，本机又无法读 GB18030（GBK）编码的文本。"
                          "请在 Excel 中把它另存为“CSV UTF-8（逗号分隔）”后再导入。");
}

Result<Text> read(QIODevice &device, qint64 size, const QString &path, const LedgerLimits &limits)
{
    if (size > limits.maxInputBytes)
        return Result<Text>::failure(LedgerFile::tooLargeFile(size, limits.maxInputBytes));
    auto cannotRead = [&] {
        return Result<Text>::failure(path.isEmpty() ? QStringLiteral("无法读取文本。") : LedgerFile::cannotRead(path));
    };

    // A file that grows while it is read (a program still writing it) is
    // read no further than a file of the largest size would be.
    qint64 taken = 0;
    bool grown = false;
    auto nextChunk = [&] {
        if (grown)
            return QByteArray();
        const QByteArray chunk = device.read(qMin(ChunkBytes, limits.maxInputBytes - taken + 1));
        taken += chunk.size();
        grown = taken > limits.maxInputBytes;
        return grown ? QByteArray() : chunk;
    };
    auto grownTooLarge = [&] { return Result<Text>::failure(LedgerFile::tooLargeFile(taken, limits.maxInputBytes)); };

    Text out;
    const QByteArray head = device.peek(4);
    qint64 skip = 0;
    if (head.startsWith("\xEF\xBB\xBF")) {
        skip = 3;
    } else if (head.startsWith("\xFF\xFE")) {
        out.encoding = Encoding::Utf16LE;
        skip = 2;
    } else if (head.startsWith("\xFE\xFF")) {
        out.encoding = Encoding::Utf16BE;
        skip = 2;
    } else if (const std::optional<Encoding> utf16 = utf16WithoutMark(device.peek(Utf16SampleBytes))) {
        out.encoding = *utf16;
    } else {
        // Without a mark, text that is valid UTF-8 is taken as UTF-8; the
        // rest is what Chinese Excel writes by default.
        QStringDecoder utf8(QStringDecoder::Utf8);
        QByteArray chunk;
        while (!utf8.hasError() && !(chunk = nextChunk()).isEmpty())
            (void)QString(utf8.decode(chunk));
        if (grown)
            return grownTooLarge();
        if (utf8.hasError())
            out.encoding = Encoding::Gb18030;
        if (!device.seek(0))
            return cannotRead();
        taken = 0;
    }

    QStringDecoder decoder;
    switch (out.encoding) {
    case Encoding::Utf8: decoder = QStringDecoder(QStringDecoder::Utf8); break;
    case Encoding::Utf16LE: decoder = QStringDecoder(QStringDecoder::Utf16LE); break;
    case Encoding::Utf16BE: decoder = QStringDecoder(QStringDecoder::Utf16BE); break;
    case Encoding::Gb18030: decoder = QStringDecoder("GB18030"); break;
    }
    if (!decoder.isValid())
        return Result<Text>::failure(notUtf8NoGb18030());
    if (skip && device.read(skip).size() != skip)
        return cannotRead();
    taken = skip;

    // The first lines decide the delimiter; then everything goes through the
    // parser a piece at a time.
    QString sample;
    bool atEnd = false;
    while (sample.size() < SampleChars) {
        const QByteArray chunk = nextChunk();
        if (chunk.isEmpty()) {
            atEnd = true;
            break;
        }
        sample += decoder.decode(chunk);
    }
    out.delimiter = findDelimiter(sample, atEnd);
    Parser parser(limits, out.delimiter, out.table);
    if (!parser.feed(sample))
        return Result<Text>::failure(parser.error());
    sample = QString();
    while (!atEnd) {
        const QByteArray chunk = nextChunk();
        if (chunk.isEmpty())
            break;
        if (!parser.feed(QString(decoder.decode(chunk))))
            return Result<Text>::failure(parser.error());
    }
    if (grown)
        return grownTooLarge();
    if (auto *file = qobject_cast<QFile *>(&device); file && file->error() != QFileDevice::NoError)
        return cannotRead();
    if (!parser.finish())
        return Result<Text>::failure(parser.error());
    return out;
}

} // namespace

bool canDecodeGb18030()
{
    return QStringDecoder("GB18030").isValid();
}

Result<Text> readFile(const QString &path, const LedgerLimits &limits)
{
    if (const Result<> checked = LedgerFile::checkInputFile(path, limits); !checked)
        return Result<Text>(checked.error());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<Text>::failure(LedgerFile::cannotRead(path));
    return read(file, file.size(), path, limits);
}

Result<Text> readBytes(const QByteArray &bytes, const LedgerLimits &limits)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer, bytes.size(), {}, limits);
}

} // namespace CsvReader
