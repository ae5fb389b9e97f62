#pragma once

#include "base/Result.h"
#include "import/LedgerFile.h"
#include "import/XlsxPartDevice.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <unzip.h>

#include <memory>

namespace XlsxReader::detail {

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

    Result<> open(const QString &path);

    bool has(const QString &part) const { return m_entries.contains(key(part)); }

    // Whether the parts, at the sizes the zip claims for them, fit in what
    // the read may still unpack: a workbook of many large sheets is refused
    // before the first is unpacked, not after the cap is reached.
    bool claimsFit(const QStringList &parts);

    // The part, opened for streaming; no part (and no failure) when an
    // optional one is missing.
    Result<Part> openPart(const QString &part, bool optional = false);

private:
    static QByteArray key(const QString &part) { return part.toUtf8().toLower(); }

    const LedgerLimits &m_limits;
    Zip m_zip;
    QHash<QByteArray, unz64_file_pos> m_entries;
    QSet<quint64> m_read;
    qint64 m_unpacked = 0;
};

Result<> openPackage(Package &package, const QString &path, const LedgerLimits &limits);

} // namespace XlsxReader::detail
