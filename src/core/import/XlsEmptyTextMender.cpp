#include "import/XlsEmptyTextMender.h"

#include "import/XlsCompoundFile.h"
#include "import/XlsLittleEndian.h"
#include "import/XlsStringTableReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace XlsReader::detail {

// The records of a workbook stream: a type, a length of up to 8224 bytes and
// the bytes.
namespace Biff {

namespace {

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

} // namespace

} // namespace Biff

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

} // namespace XlsReader::detail
