#include "import/XlsReader.h"

#include <QByteArrayView>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <freexl.h>

#include <algorithm>
#include <functional>
#include <optional>

#ifndef Q_OS_WIN
#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVO_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TAVO_ASAN 1
#endif
#ifdef TAVO_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace XlsReader {

namespace {

QString notAWorkbook(const QString &path)
{
    return QStringLiteral("不是 Excel 97–2003 工作簿，或文件已损坏：%1。").arg(QDir::toNativeSeparators(path));
}

const QString Encrypted =
    QStringLiteral("Excel 工作簿设有打开密码（已加密），无法读入。请在 Excel 中去掉密码、另存后再试。");

// A compound file without a workbook stream: what Office writes for an
// encrypted .xlsx, or a Word or PowerPoint document.
const QString NoWorkbookStream = QStringLiteral(
    "文件中没有 Excel 工作簿：可能是设有打开密码的工作簿，或别的 Office 文件（如 Word 文档）。");

// freexl gives up on a sheet whose cells would take more memory than it
// allows itself, and then hands back no workbook at all.
const QString Unreasonable =
    QStringLiteral("Excel 97–2003 工作簿已损坏，或其中的工作表大得不合常理，没有读入。");

const QString BadCharacters =
    QStringLiteral("Excel 97–2003 工作簿中有文字无法按工作簿的字符集转换，没有读入。");

QString brokenSheet(const QString &name)
{
    return QStringLiteral("Excel 97–2003 工作簿已损坏：其中的工作表“%1”无法读取。").arg(name);
}

// freexl wants its handle closed even when opening failed.
class Handle
{
public:
    ~Handle() { close(); }
    void close()
    {
        freexl_close(m_handle);
        m_handle = nullptr;
    }
    const void **out() { return &m_handle; }
    const void *get() const { return m_handle; }

private:
    const void *m_handle = nullptr;
};

QString openFailure(int code, const QString &path)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return LedgerFile::cannotRead(path);
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return NoWorkbookStream;
    case FREEXL_INSUFFICIENT_MEMORY:
    case FREEXL_CRAFTED_FILE: return Unreasonable;
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET: return BadCharacters;
    default: return notAWorkbook(path);
    }
}

QString cellText(const FreeXL_CellValue &value)
{
    switch (value.type) {
    case FREEXL_CELL_INT: return QString::number(value.value.int_value);
    case FREEXL_CELL_DOUBLE: return LedgerFile::numberText(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME: return QString::fromUtf8(value.value.text_value);
    // "2024-01-15 10:30:00": a ledger's dates are days.
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME: return QString::fromUtf8(value.value.text_value).left(10);
    default: return {};
    }
}

// ---------------------------------------------------------------------------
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

quint16 le16(QByteArrayView bytes, qsizetype at)
{
    return quint16(uchar(bytes[at]) | uchar(bytes[at + 1]) << 8);
}

quint32 le32(QByteArrayView bytes, qsizetype at)
{
    return quint32(le16(bytes, at)) | quint32(le16(bytes, at + 2)) << 16;
}

void appendLe16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & 0xFF)).append(char(value >> 8));
}

void appendLe32(QByteArray &bytes, quint32 value)
{
    appendLe16(bytes, quint16(value & 0xFFFF));
    appendLe16(bytes, quint16(value >> 16));
}

void putLe32(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// The compound file (the container of an .xls): sectors of 512 or 4096 bytes
// after a header, chained by an allocation table; small streams live in
// 64-byte sectors of a stream of their own.
namespace Compound {

const QByteArray Signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSector = 0xFFFFFFFD;
constexpr quint32 NoSector = 0xFFFFFFFF;
constexpr int HeaderFatPlaces = 109;
constexpr qsizetype EntrySize = 128;
constexpr qsizetype MiniSectorSize = 64;

// The units a chain names, joined, from start until size bytes are gathered
// (size < 0: to the end of the chain). A chain that loops, leaves its table
// or ends early gives nothing.
std::optional<QByteArray> follow(const std::vector<quint32> &table, quint32 start, qint64 size,
                                 const std::function<QByteArrayView(quint32)> &unit)
{
    QByteArray out;
    quint32 at = start;
    for (size_t hops = 0;; ++hops) {
        if (size >= 0 && out.size() >= size)
            return out;
        if (size < 0 && at == EndOfChain)
            return out;
        if (at >= table.size() || hops >= table.size())
            return std::nullopt;
        const QByteArrayView piece = unit(at);
        if (piece.isEmpty())
            return std::nullopt;
        out.append(size < 0 ? piece : piece.first(qMin(piece.size(), qsizetype(size - out.size()))));
        at = table[at];
    }
}

std::vector<quint32> entries(QByteArrayView bytes)
{
    std::vector<quint32> out;
    out.reserve(size_t(bytes.size() / 4));
    for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4)
        out.push_back(le32(bytes, at));
    return out;
}

// The workbook stream ("Workbook", or "Book" for Excel 5), read as the format
// lays it out; nothing when the file does not add up.
std::optional<QByteArray> workbookStream(const QByteArray &file)
{
    if (file.size() < 512 || !file.startsWith(Signature))
        return std::nullopt;
    const int shift = le16(file, 0x1E);
    if ((shift != 9 && shift != 12) || le16(file, 0x20) != 6)
        return std::nullopt;
    const qsizetype sectorSize = qsizetype(1) << shift;
    const quint32 perSector = quint32(sectorSize / 4);
    // Sector n stands at (n + 1) × the sector size; the last may be cut short.
    const quint64 sectorCount = quint64(file.size() - 1) / quint64(sectorSize);
    const auto sector = [&](quint32 n) {
        if (n >= sectorCount)
            return QByteArrayView();
        const qsizetype at = (qsizetype(n) + 1) * sectorSize;
        return QByteArrayView(file).sliced(at, qMin(sectorSize, file.size() - at));
    };

    // The sectors of the allocation table: the first 109 named in the
    // header, the rest in a chain of sectors each naming perSector - 1 and
    // then the next of the chain.
    const quint32 fatCount = le32(file, 0x2C);
    if (fatCount > sectorCount)
        return std::nullopt;
    std::vector<quint32> fatSectors;
    for (int i = 0; i < HeaderFatPlaces && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(le32(file, 0x4C + 4 * i));
    quint32 more = le32(file, 0x44);
    for (quint64 hops = 0; fatSectors.size() < fatCount; ++hops) {
        const QByteArrayView s = sector(more);
        if (hops >= sectorCount || s.size() != sectorSize)
            return std::nullopt;
        for (quint32 i = 0; i + 1 < perSector && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(le32(s, 4 * qsizetype(i)));
        more = le32(s, sectorSize - 4);
    }
    std::vector<quint32> fat;
    for (const quint32 n : fatSectors) {
        const QByteArrayView s = sector(n);
        if (s.size() != sectorSize)
            return std::nullopt;
        const std::vector<quint32> part = entries(s);
        fat.insert(fat.end(), part.begin(), part.end());
    }

    const std::optional<QByteArray> directory = follow(fat, le32(file, 0x30), -1, sector);
    if (!directory)
        return std::nullopt;
    // Version 3 files give a stream's size in 32 bits, the rest is noise.
    const bool wideSizes = le16(file, 0x1A) >= 4;
    struct Entry
    {
        quint32 start = 0;
        quint64 size = 0;
    };
    std::optional<Entry> root;
    std::optional<Entry> book;
    for (qsizetype at = 0; at + EntrySize <= directory->size(); at += EntrySize) {
        const QByteArrayView entry = QByteArrayView(*directory).sliced(at, EntrySize);
        const int nameBytes = le16(entry, 0x40);
        if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2)
            continue;
        QString name;
        for (qsizetype i = 0; i + 2 < nameBytes; i += 2)
            name.append(QChar(le16(entry, i)));
        const Entry found{le32(entry, 0x74), wideSizes ? quint64(le32(entry, 0x78)) | quint64(le32(entry, 0x7C)) << 32
                                                       : quint64(le32(entry, 0x78))};
        const int type = uchar(entry[0x42]);
        if (type == 5 && !root)
            root = found;
        else if (type == 2 && !book && (name == u"Workbook" || name == u"Book"))
            book = found;
    }
    if (!book || book->size > quint64(file.size()))
        return std::nullopt;
    if (book->size >= le32(file, 0x38))
        return follow(fat, book->start, qint64(book->size), sector);

    // A small stream: its 64-byte sectors lie in the root's stream, chained by
    // the small sectors' own table.
    if (!root || root->size > quint64(file.size()))
        return std::nullopt;
    const std::optional<QByteArray> small = follow(fat, root->start, qint64(root->size), sector);
    const std::optional<QByteArray> smallTable =
        follow(fat, le32(file, 0x3C), qint64(le32(file, 0x40)) * sectorSize, sector);
    if (!small || !smallTable)
        return std::nullopt;
    return follow(entries(*smallTable), book->start, qint64(book->size), [&](quint32 n) {
        const qsizetype at = qsizetype(n) * MiniSectorSize;
        if (at >= small->size())
            return QByteArrayView();
        return QByteArrayView(*small).sliced(at, qMin(MiniSectorSize, small->size() - at));
    });
}

// A compound file of 4096-byte sectors holding the workbook stream alone,
// written to path. The stream is padded with zeros (which read as its end)
// to more than 4096 bytes, so that it needs no small sectors.
bool write(const QString &path, const QByteArray &stream)
{
    constexpr qsizetype SectorSize = 4096;
    constexpr quint32 PerSector = SectorSize / 4;
    const qsizetype padded = qMax(2 * SectorSize, (stream.size() + SectorSize - 1) / SectorSize * SectorSize);
    const quint32 dataSectors = quint32(padded / SectorSize);
    quint32 fatSectors = 1;
    while (quint64(fatSectors) * PerSector < quint64(fatSectors) + 1 + dataSectors)
        ++fatSectors;
    if (fatSectors > quint32(HeaderFatPlaces))
        return false;
    const quint32 directorySector = fatSectors;
    const quint32 firstData = fatSectors + 1;

    QByteArray header(SectorSize, '\0');
    header.replace(0, Signature.size(), Signature);
    const auto put16 = [&](qsizetype at, quint16 v) {
        header[at] = char(v & 0xFF);
        header[at + 1] = char(v >> 8);
    };
    put16(0x18, 0x003E); // minor version
    put16(0x1A, 0x0004); // major version: 4096-byte sectors
    put16(0x1C, 0xFFFE); // little-endian
    put16(0x1E, 12);     // sector size 2^12
    put16(0x20, 6);      // small sector size 2^6
    putLe32(header, 0x28, 1); // directory sectors
    putLe32(header, 0x2C, fatSectors);
    putLe32(header, 0x30, directorySector);
    putLe32(header, 0x38, 4096); // streams this small would use small sectors
    putLe32(header, 0x3C, EndOfChain);
    putLe32(header, 0x44, EndOfChain);
    for (int i = 0; i < HeaderFatPlaces; ++i)
        putLe32(header, 0x4C + 4 * i, quint32(i) < fatSectors ? quint32(i) : NoSector);

    QByteArray fat(qsizetype(fatSectors) * SectorSize, '\xFF');
    for (quint32 i = 0; i < fatSectors; ++i)
        putLe32(fat, 4 * qsizetype(i), FatSector);
    putLe32(fat, 4 * qsizetype(directorySector), EndOfChain);
    for (quint32 i = 0; i < dataSectors; ++i)
        putLe32(fat, 4 * qsizetype(firstData + i), i + 1 < dataSectors ? firstData + i + 1 : EndOfChain);

    QByteArray directory(SectorSize, '\0');
    const auto entry = [&](int index, const QString &name, int type, quint32 child, quint32 start, quint64 size) {
        const qsizetype at = index * EntrySize;
        for (qsizetype i = 0; i < name.size(); ++i) {
            directory[at + 2 * i] = char(name[i].unicode() & 0xFF);
            directory[at + 2 * i + 1] = char(name[i].unicode() >> 8);
        }
        directory[at + 0x40] = char((name.size() + 1) * 2);
        directory[at + 0x42] = char(type);
        directory[at + 0x43] = 1; // black, as a tree of one leaf is
        putLe32(directory, at + 0x44, NoSector);
        putLe32(directory, at + 0x48, NoSector);
        putLe32(directory, at + 0x4C, child);
        putLe32(directory, at + 0x74, start);
        putLe32(directory, at + 0x78, quint32(size & 0xFFFFFFFF));
        putLe32(directory, at + 0x7C, quint32(size >> 32));
    };
    entry(0, QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    entry(1, QStringLiteral("Workbook"), 2, NoSector, firstData, quint64(padded));
    for (int i = 2; i < SectorSize / EntrySize; ++i) {
        putLe32(directory, i * EntrySize + 0x44, NoSector);
        putLe32(directory, i * EntrySize + 0x48, NoSector);
        putLe32(directory, i * EntrySize + 0x4C, NoSector);
    }

    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(header) == header.size()
        && out.write(fat) == fat.size() && out.write(directory) == directory.size()
        && out.write(stream) == stream.size()
        && out.write(QByteArray(padded - stream.size(), '\0')) == padded - stream.size() && out.flush();
}

} // namespace Compound

// The records of a workbook stream: a type, a length of up to 8224 bytes and
// the bytes.
namespace Biff {

constexpr quint16 Bof = 0x0809;
constexpr quint16 FilePass = 0x002F;
constexpr quint16 BoundSheet = 0x0085;
constexpr quint16 Format = 0x041E;
constexpr quint16 Sst = 0x00FC;
constexpr quint16 ExtSst = 0x00FF;
constexpr quint16 Continue = 0x003C;
constexpr quint16 Label = 0x0204;
constexpr quint16 LabelSst = 0x00FD;
constexpr quint16 Blank = 0x0201;
constexpr qsizetype MaxData = 8224;
constexpr quint16 Biff8 = 0x0600;

// The shared string table read across the records it spans. A text's header
// may run over a record's end as it is; its characters start each following
// record with a byte that says whether they go on in one byte or two.
class StringTableReader
{
public:
    explicit StringTableReader(const std::vector<QByteArrayView> &parts) : m_parts(parts) {}

    std::optional<QString> text()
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

private:
    QByteArrayView part() const { return m_parts[m_part]; }
    bool atEnd() const { return m_at >= part().size(); }
    bool nextPart()
    {
        if (m_part + 1 >= m_parts.size())
            return false;
        ++m_part;
        m_at = 0;
        return true;
    }

    bool number(int bytes, quint32 &value)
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

    bool skip(quint64 bytes)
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

    const std::vector<QByteArrayView> &m_parts;
    size_t m_part = 0;
    qsizetype m_at = 0;
};

// The string table written anew: a text goes whole into one record when one
// holds it (a new record starts rather than split it), longer ones are split
// between characters; no formatting runs or phonetic blocks.
std::vector<QByteArray> writeStringTable(quint32 total, const QStringList &texts)
{
    std::vector<QByteArray> records(1);
    appendLe32(records.back(), total);
    appendLe32(records.back(), quint32(texts.size()));
    bool holdsText = false;
    for (const QString &text : texts) {
        const bool wide = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; });
        const qsizetype unit = wide ? 2 : 1;
        if (holdsText && 3 + text.size() * unit > MaxData - records.back().size())
            records.emplace_back();
        holdsText = true;
        appendLe16(records.back(), quint16(text.size()));
        records.back().append(char(wide ? 1 : 0));
        for (qsizetype done = 0; done < text.size();) {
            const qsizetype fit = qMin((MaxData - records.back().size()) / unit, text.size() - done);
            if (fit == 0) {
                records.emplace_back(qsizetype(1), char(wide ? 1 : 0));
                continue;
            }
            for (qsizetype i = done; i < done + fit; ++i) {
                if (wide)
                    appendLe16(records.back(), text[i].unicode());
                else
                    records.back().append(char(text[i].unicode()));
            }
            done += fit;
        }
    }
    return records;
}

struct Mended
{
    QByteArray stream;
    std::vector<int> unnamedSheets; // places of sheets whose name stands in for none
};

// The stream with every empty text freexl refuses taken out or stood in for;
// nothing when it holds none (freexl refused it for something else), is
// encrypted (its records past the password mark are noise) or does not add up.
std::optional<Mended> mendEmptyTexts(const QByteArray &in)
{
    const auto header = [&](qsizetype at, quint16 &type, quint16 &size) {
        if (at + 4 > in.size())
            return false;
        type = le16(in, at);
        size = le16(in, at + 2);
        return at + 4 + size <= in.size();
    };
    quint16 type = 0;
    quint16 size = 0;
    if (!header(0, type, size) || type != Bof || size < 2)
        return std::nullopt;
    const bool biff8 = le16(in, 4) == Biff8;

    Mended out;
    QByteArray &bytes = out.stream;
    bytes.reserve(in.size() + 1024);
    const auto append = [&](quint16 t, QByteArrayView data) {
        appendLe16(bytes, t);
        appendLe16(bytes, quint16(data.size()));
        bytes.append(data);
    };
    const auto blank = [&](QByteArrayView cell) { append(Blank, cell.first(6)); };
    QHash<quint32, quint32> sheetStarts;                // a BOF record's offset: before, after
    std::vector<std::pair<qsizetype, quint32>> offsets; // where a sheet's offset is written, what it said
    std::vector<quint32> dropped;                       // string table entries taken out, in order
    quint32 tableSize = 0;
    int sheets = 0;
    int mended = 0;
    bool tableSeen = false;
    bool tableRewritten = false;

    qsizetype at = 0;
    for (qsizetype next = 0; header(at, type, size); at = next) {
        const QByteArrayView data = QByteArrayView(in).sliced(at + 4, size);
        next = at + 4 + size;
        switch (type) {
        case Bof:
            sheetStarts.insert(quint32(at), quint32(bytes.size()));
            append(type, data);
            break;
        case FilePass:
            return std::nullopt;
        case BoundSheet:
            // Offset (4), visibility, kind, length of the name, [BIFF8: a
            // byte for one or two bytes a character], the name.
            if (size >= 7) {
                offsets.emplace_back(bytes.size() + 4, le32(data, 0));
                if (uchar(data[6]) == 0) {
                    QByteArray named = data.first(6).toByteArray();
                    named.append(char(1));
                    if (biff8)
                        named.append(char(0));
                    named.append(' ');
                    append(type, named);
                    out.unnamedSheets.push_back(sheets++);
                    ++mended;
                    break;
                }
                ++sheets;
            }
            append(type, data);
            break;
        case Format:
            // Number (2), length (2), the one-or-two-bytes flag, the code.
            if (biff8 && size >= 4 && le16(data, 2) == 0) {
                QByteArray code = data.first(2).toByteArray();
                appendLe16(code, 1);
                code.append(char(0)).append(' ');
                append(type, code);
                ++mended;
                break;
            }
            append(type, data);
            break;
        case Sst: {
            if (size < 8 || !biff8 || tableSeen) {
                append(type, data);
                break;
            }
            tableSeen = true;
            // The table and the continuation records right after it.
            std::vector<QByteArrayView> parts{data.sliced(8)};
            quint16 nextType = 0;
            quint16 nextSize = 0;
            while (header(next, nextType, nextSize) && nextType == Continue) {
                parts.push_back(QByteArrayView(in).sliced(next + 4, nextSize));
                next += 4 + nextSize;
            }
            tableSize = le32(data, 4);
            StringTableReader reader(parts);
            QStringList kept;
            for (quint32 i = 0; i < tableSize; ++i) {
                std::optional<QString> text = reader.text();
                if (!text)
                    return std::nullopt;
                if (text->isEmpty())
                    dropped.push_back(i);
                else
                    kept.append(std::move(*text));
            }
            if (dropped.empty()) {
                // Nothing to take out: the table stays as it was written.
                for (qsizetype copy = at; copy < next; copy += 4 + le16(in, copy + 2))
                    append(le16(in, copy), QByteArrayView(in).sliced(copy + 4, le16(in, copy + 2)));
            } else {
                const std::vector<QByteArray> records = writeStringTable(le32(data, 0), kept);
                for (size_t i = 0; i < records.size(); ++i)
                    append(i == 0 ? Sst : Continue, records[i]);
                mended += int(dropped.size());
                tableRewritten = true;
            }
            break;
        }
        case ExtSst:
            // Where each stretch of the table began: stale once it is
            // rewritten, and optional.
            if (!tableRewritten)
                append(type, data);
            break;
        case Label:
            // Row, column, format (2 each), length (2), the flag, the text.
            if (biff8 && size >= 8 && le16(data, 6) == 0) {
                blank(data);
                ++mended;
                break;
            }
            append(type, data);
            break;
        case LabelSst:
            // Row, column, format, then the entry (4).
            if (!dropped.empty() && size >= 10) {
                const quint32 entry = le32(data, 6);
                const auto before = std::lower_bound(dropped.cbegin(), dropped.cend(), entry);
                if (before != dropped.cend() && *before == entry) {
                    blank(data);
                    break;
                }
                if (entry < tableSize) {
                    QByteArray moved = data.toByteArray();
                    putLe32(moved, 6, entry - quint32(before - dropped.cbegin()));
                    append(type, moved);
                    break;
                }
            }
            append(type, data);
            break;
        default:
            append(type, data);
            break;
        }
    }
    if (mended == 0)
        return std::nullopt;
    // Whatever follows the last whole record, as it was.
    bytes.append(QByteArrayView(in).sliced(at));
    for (const auto &[place, was] : offsets) {
        if (const auto now = sheetStarts.constFind(was); now != sheetStarts.constEnd())
            putLe32(bytes, place, *now);
    }
    return out;
}

} // namespace Biff

struct MendedCopy
{
    QString path;
    std::vector<int> unnamedSheets;
};

// The workbook at path mended into a file in folder; nothing when there is
// nothing to mend or no folder to write to.
std::optional<MendedCopy> mendedCopy(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    std::optional<QByteArray> stream;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        stream = Compound::workbookStream(file.readAll());
    }
    if (!stream)
        return std::nullopt;
    std::optional<Biff::Mended> mended = Biff::mendEmptyTexts(*stream);
    stream.reset();
    if (!mended)
        return std::nullopt;
    MendedCopy copy{QDir(folder).filePath(QStringLiteral("mended.xls")), std::move(mended->unnamedSheets)};
    if (!Compound::write(copy.path, mended->stream))
        return std::nullopt;
    return copy;
}

// Which sheets a read takes: every sheet, the one at a place, or only the
// names.
struct Selection
{
    std::optional<int> sheet; // all when none
    bool cells = true;
};

QString tooMuchText(qint64 cap)
{
    return QStringLiteral("Excel 97–2003 工作簿中的文字超过 %1，不像正常的工作簿，没有读入。")
        .arg(LedgerFile::sizeText(cap));
}

// The workbook as freexl gives it, in this process. The cells of the string
// table's entries are one text each, however many cells show it. A workbook
// freexl refuses for its empty texts is mended into scratch (a folder that
// outlives the read) and read from there.
Result<LedgerWorkbook> readWithFreexl(const QString &path, const LedgerLimits &limits, Selection selection,
                                      const QString &scratch)
{
    using R = Result<LedgerWorkbook>;
    const QByteArray nativePath = QFile::encodeName(path);
    Handle xls;
    // The names are in the workbook's header records, which the short parse
    // reads.
    const auto open = [&](const QByteArray &file) {
        return selection.cells ? freexl_open(file.constData(), xls.out()) : freexl_open_info(file.constData(), xls.out());
    };
    int opened = open(nativePath);
    std::vector<int> unnamedSheets;
    if (opened == FREEXL_OK && !xls.get()) {
        if (std::optional<MendedCopy> mended = mendedCopy(path, scratch)) {
            xls.close();
            opened = open(QFile::encodeName(mended->path));
            unnamedSheets = std::move(mended->unnamedSheets);
        }
    }
    if (opened != FREEXL_OK) {
        // Past the password mark the records of an encrypted workbook are
        // noise, which the full parse may stumble over; the short parse
        // that only looks at the workbook's header records still sees the
        // mark.
        Handle header;
        unsigned int password = 0;
        if (freexl_open_info(nativePath.constData(), header.out()) == FREEXL_OK && header.get()
            && freexl_get_info(header.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK
            && password == FREEXL_BIFF_OBFUSCATED)
            return R::failure(Encrypted);
        return R::failure(openFailure(opened, path));
    }
    // A file freexl takes for crafted to exhaust memory opens "fine" with no
    // handle.
    if (!xls.get())
        return R::failure(Unreasonable);

    unsigned int password = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK
        && password == FREEXL_BIFF_OBFUSCATED)
        return R::failure(Encrypted);
    unsigned int sheetCount = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK)
        return R::failure(notAWorkbook(path));
    if (sheetCount == 0)
        return R::failure(QStringLiteral("Excel 工作簿中没有工作表。"));
    if (sheetCount > 0xFFFF)
        return R::failure(notAWorkbook(path));

    if (selection.sheet && (*selection.sheet < 0 || unsigned(*selection.sheet) >= sheetCount))
        return R::failure(LedgerFile::noSuchSheet(*selection.sheet, sheetCount));

    LedgerWorkbook out;
    qint64 cells = 0;
    // The text of all cells together. A text of the string table is made
    // once and shared by the cells that show it, and counted once.
    qint64 textBytes = 0;
    QHash<const char *, QString> sharedTexts;
    for (unsigned int index = 0; index < sheetCount; ++index) {
        if (selection.sheet && index != unsigned(*selection.sheet))
            continue;
        const auto sheet = static_cast<unsigned short>(index);
        LedgerTable table;
        const char *name = nullptr;
        if (freexl_get_worksheet_name(xls.get(), sheet, &name) == FREEXL_OK && name
            && std::find(unnamedSheets.cbegin(), unnamedSheets.cend(), int(index)) == unnamedSheets.cend())
            table.sheetName = QString::fromUtf8(name);
        if (!selection.cells) {
            out.sheets.push_back(std::move(table));
            continue;
        }
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(xls.get(), sheet) != FREEXL_OK
            || freexl_worksheet_dimensions(xls.get(), &rows, &columns) != FREEXL_OK)
            return R::failure(brokenSheet(table.sheetName));
        // The size the sheet claims is what the loop below walks: it is
        // judged before a single cell is read. The cells are counted as
        // claimed, the empty ones inside the claim too.
        if (rows > unsigned(limits.maxRows))
            return R::failure(LedgerFile::tooManyRows(limits.maxRows));
        if (columns > limits.maxColumns)
            return R::failure(LedgerFile::tooManyColumns(limits.maxColumns));
        cells += qint64(rows) * columns;
        if (cells > limits.maxCells)
            return R::failure(LedgerFile::tooManyCells(limits.maxCells));

        table.rows.resize(rows);
        size_t usedRows = 0;
        for (unsigned int row = 0; row < rows; ++row) {
            QStringList &line = table.rows[row];
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue value{};
                if (freexl_get_cell_value(xls.get(), row, column, &value) != FREEXL_OK)
                    return R::failure(brokenSheet(table.sheetName));
                const bool shared = value.type == FREEXL_CELL_SST_TEXT && value.value.text_value;
                const auto known = shared ? sharedTexts.constFind(value.value.text_value) : sharedTexts.constEnd();
                const bool made = known == sharedTexts.constEnd();
                const QString text = made ? cellText(value) : *known;
                if (text.isEmpty())
                    continue;
                if (text.size() > limits.maxFieldChars)
                    return R::failure(LedgerFile::tooLongField(int(row) + 1, limits.maxFieldChars));
                if (made) {
                    textBytes += text.size() * qint64(sizeof(QChar));
                    if (textBytes > limits.maxPartBytes)
                        return R::failure(tooMuchText(limits.maxPartBytes));
                    if (shared)
                        sharedTexts.insert(value.value.text_value, text);
                }
                // Ragged: a row holds cells up to its last one with a value.
                if (line.size() < column)
                    line.resize(column);
                line.append(text);
            }
            if (!line.isEmpty())
                usedRows = size_t(row) + 1;
        }
        // Rows past the last value (formatted but empty) are no rows, as
        // in a workbook of the newer format.
        table.rows.resize(usedRows);
        out.sheets.push_back(std::move(table));
    }
    return out;
}

#ifndef Q_OS_WIN

// The workbook through the pipe: every text once, then the rows as places
// in that list (0 for an empty cell). A text that many cells share in the
// child arrives as one text they share, not a copy for each.
QByteArray serialize(const Result<LedgerWorkbook> &result)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << result.ok();
    if (!result.ok()) {
        out << result.errorText() << qint32(result.errorCode());
        return bytes;
    }
    QHash<const QChar *, quint32> places;
    QStringList texts;
    for (const LedgerTable &sheet : result->sheets) {
        for (const QStringList &row : sheet.rows) {
            for (const QString &cell : row) {
                if (!cell.isEmpty() && !places.contains(cell.constData())) {
                    texts << cell;
                    places.insert(cell.constData(), quint32(texts.size()));
                }
            }
        }
    }
    out << texts << quint32(result->sheets.size());
    for (const LedgerTable &sheet : result->sheets) {
        out << sheet.sheetName << quint32(sheet.rows.size());
        for (const QStringList &row : sheet.rows) {
            out << quint32(row.size());
            for (const QString &cell : row)
                out << (cell.isEmpty() ? quint32(0) : places.value(cell.constData()));
        }
    }
    return bytes;
}

std::optional<Result<LedgerWorkbook>> deserialize(const QByteArray &bytes)
{
    using R = Result<LedgerWorkbook>;
    QDataStream in(bytes);
    bool ok = false;
    in >> ok;
    if (!ok) {
        QString text;
        qint32 code = 0;
        in >> text >> code;
        if (in.status() != QDataStream::Ok || text.isEmpty())
            return std::nullopt;
        return R::failure(text, code);
    }
    // Counts are read one item at a time, never reserved: a stream cut short
    // claims no memory for what it does not hold.
    quint32 count = 0;
    in >> count;
    QStringList texts;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString text;
        in >> text;
        texts.append(text);
    }
    LedgerWorkbook out;
    quint32 sheets = 0;
    in >> sheets;
    for (quint32 i = 0; i < sheets && in.status() == QDataStream::Ok; ++i) {
        LedgerTable table;
        quint32 rows = 0;
        in >> table.sheetName >> rows;
        for (quint32 r = 0; r < rows && in.status() == QDataStream::Ok; ++r) {
            quint32 cells = 0;
            in >> cells;
            QStringList row;
            for (quint32 c = 0; c < cells && in.status() == QDataStream::Ok; ++c) {
                quint32 place = 0;
                in >> place;
                if (place > quint32(texts.size()))
                    return std::nullopt;
                row.append(place ? texts[qsizetype(place) - 1] : QString());
            }
            table.rows.push_back(std::move(row));
        }
        out.sheets.push_back(std::move(table));
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return R(std::move(out));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

#endif

// The read, in a child process where there is fork().
Result<LedgerWorkbook> read(const QString &path, const LedgerLimits &limits, Selection selection)
{
    using R = Result<LedgerWorkbook>;
    if (const Result<> checked = LedgerFile::checkInputFile(path, limits); !checked)
        return R(checked.error());
    // Where a mended copy of the workbook goes; removed with all it holds
    // when the read is over, however the reading ended.
    const QTemporaryDir scratch;
    const QString scratchPath = scratch.isValid() ? scratch.path() : QString();
#ifdef Q_OS_WIN
    return readWithFreexl(path, limits, selection, scratchPath);
#else
    // freexl trusts the lengths and offsets a file gives: a damaged or
    // hostile .xls can make it free memory it never allocated or read past
    // its buffers. It reads in a child process, so that such a file ends the
    // child, not the program with the user's unsaved work; the child hands
    // the cells back through a pipe.
    int fds[2];
    if (::pipe(fds) != 0)
        return R::failure(LedgerFile::cannotRead(path));
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return R::failure(LedgerFile::cannotRead(path));
    }
    if (child == 0) {
        ::close(fds[0]);
        // A fault in the child ends the child, nothing more: what the
        // program (or a fuzzer around it) does about its own crashes is not
        // for it.
        for (const int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
            std::signal(signal, SIG_DFL);
#ifdef TAVO_ASAN
        __sanitizer_set_death_callback(nullptr);
#endif
        // freexl counts a date out day by day: a file of crafted dates could
        // keep it busy for hours. A real workbook within the limits reads in
        // seconds; after two minutes the child is stopped and the file
        // refused like a damaged one.
        ::alarm(120);
        const bool written = writeAll(fds[1], serialize(readWithFreexl(path, limits, selection, scratchPath)));
        // No exit handlers: they belong to the parent.
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    // What the child may send: the cells' text within its cap, with room for
    // the sheet and row framing.
    const qint64 cap = limits.maxPartBytes + 16 * limits.maxCells + 16 * qint64(limits.maxRows) + 1024 * 1024;
    QByteArray bytes;
    bool tooMuch = false;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (bytes.size() + n > cap) {
            tooMuch = true;
            ::kill(child, SIGKILL);
            break;
        }
        bytes.append(buffer, n);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (tooMuch)
        return R::failure(tooMuchText(limits.maxPartBytes));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return R::failure(notAWorkbook(path));
    std::optional<R> result = deserialize(bytes);
    if (!result)
        return R::failure(notAWorkbook(path));
    return std::move(*result);
#endif
}

} // namespace

Result<LedgerWorkbook> readFile(const QString &path, const LedgerLimits &limits)
{
    return read(path, limits, {});
}

Result<QStringList> readSheetNames(const QString &path, const LedgerLimits &limits)
{
    const Result<LedgerWorkbook> book = read(path, limits, Selection{std::nullopt, false});
    if (!book)
        return Result<QStringList>(book.error());
    return book->sheetNames();
}

Result<LedgerTable> readSheet(const QString &path, int sheet, const LedgerLimits &limits)
{
    Result<LedgerWorkbook> book = read(path, limits, Selection{sheet, true});
    if (!book)
        return Result<LedgerTable>(book.error());
    if (book->sheets.size() != 1)
        return Result<LedgerTable>::failure(notAWorkbook(path));
    return std::move(book->sheets.front());
}

} // namespace XlsReader
