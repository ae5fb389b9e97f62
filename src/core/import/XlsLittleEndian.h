#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The numbers of a compound file and of a workbook's records: little-endian,
// read from and written into bytes as they stand.
namespace XlsReader::detail {

inline quint16 le16(QByteArrayView bytes, qsizetype at)
{
    return quint16(uchar(bytes[at]) | uchar(bytes[at + 1]) << 8);
}

inline quint32 le32(QByteArrayView bytes, qsizetype at)
{
    return quint32(le16(bytes, at)) | quint32(le16(bytes, at + 2)) << 16;
}

inline void appendLe16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & 0xFF)).append(char(value >> 8));
}

inline void appendLe32(QByteArray &bytes, quint32 value)
{
    appendLe16(bytes, quint16(value & 0xFFFF));
    appendLe16(bytes, quint16(value >> 16));
}

inline void putLe32(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace XlsReader::detail
