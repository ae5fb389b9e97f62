#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace XlsReader::detail::Biff {

// The shared string table read across the records it spans. A text's header
// may run over a record's end as it is; its characters start each following
// record with a byte that says whether they go on in one byte or two.
class StringTableReader
{
public:
    explicit StringTableReader(const std::vector<QByteArrayView> &parts) : m_parts(parts) {}

    std::optional<QString> text();

private:
    QByteArrayView part() const { return m_parts[m_part]; }
    bool atEnd() const { return m_at >= part().size(); }
    bool nextPart();

    bool number(int bytes, quint32 &value);

    bool skip(quint64 bytes);

    const std::vector<QByteArrayView> &m_parts;
    size_t m_part = 0;
    qsizetype m_at = 0;
};

} // namespace XlsReader::detail::Biff
