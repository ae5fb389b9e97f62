#include "import/XlsCompoundFile.h"

#include "import/XlsLittleEndian.h"

#include <QByteArrayView>
#include <QFile>

#include <functional>
#include <vector>

namespace XlsReader::detail::Compound {

namespace {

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

} // namespace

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

} // namespace XlsReader::detail::Compound
