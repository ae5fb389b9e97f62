#pragma once

#include "base/Result.h"
#include "import/LedgerFile.h"
#include "import/XlsxXmlGuard.h"

#include <QIODevice>
#include <QString>

#include <unzip.h>

class QXmlStreamReader;

namespace XlsxReader::detail {

// One part of the zip as the XML parser reads it: unpacked a piece at a
// time, counted against the part's cap and the read's, and watched by an
// XmlGuard. A fault ends the stream (the parser then sees the document end
// too soon); the caller asks the device first.
class PartDevice : public QIODevice
{
public:
    enum class Fault { None, Broken, TooLarge, TooMuchUnpacked, LongRun, Unreasonable };

    PartDevice(unzFile zip, QString part, const LedgerLimits &limits, qint64 &unpacked);
    ~PartDevice() override;

    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_ended || m_fault != Fault::None; }

    Fault fault() const { return m_fault; }

    QString faultText() const;

    // What the parser left unread, read through, so that the zip's checksum
    // of the part is checked: a part is whole or refused.
    bool drain();

protected:
    qint64 readData(char *data, qint64 max) override;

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

// How a part's reading ended, when its loop ran to the end: the device's
// fault first (it ends the stream, which the parser takes for bad XML),
// then the XML, then the rest of the part and its checksum.
Result<> outcome(PartDevice &device, const QXmlStreamReader &xml, const QString &part);

} // namespace XlsxReader::detail
