/*
 * Streams one zip entry to the XML parser, counting its bytes against the part's cap and the
 * read's shared total, and passing each piece through an XmlGuard. A fault is stored once; after
 * that readData returns -1 and atEnd reports true. outcome() turns the stored fault, the parser's
 * error or a failed drain into one message, in that order.
 */
#include "import/XlsxPartDevice.h"

#include "import/XlsxMessages.h"

#include <QXmlStreamReader>

namespace XlsxReader::detail {

PartDevice::PartDevice(unzFile zip, QString part, const LedgerLimits &limits, qint64 &unpacked)
    : m_zip(zip), m_part(std::move(part)), m_limits(limits), m_unpacked(unpacked), m_guard(maxRunBytes(limits))
{
    // Opened unbuffered at construction, so the parser's reads go straight to readData and its
    // counting.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

PartDevice::~PartDevice()
{
    // Once the stream has ended, readData has already closed the entry, so it is not closed twice.
    if (!m_ended)
        unzCloseCurrentFile(m_zip);
}

QString PartDevice::faultText() const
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

bool PartDevice::drain()
{
    char buffer[16 * 1024];
    while (!atEnd()) {
        if (readData(buffer, sizeof buffer) < 0)
            break;
    }
    return m_fault == Fault::None;
}

qint64 PartDevice::readData(char *data, qint64 max)
{
    if (m_fault != Fault::None)
        return -1;
    if (m_ended)
        return 0;
    // Each read asks for at most 1 << 20 bytes, which also keeps the count within unsigned.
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
    // m_unpacked is the Package's counter, held by reference, so every part of the read adds to
    // one total.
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

} // namespace XlsxReader::detail
