#include "import/XlsxPackage.h"

#include "import/XlsxMessages.h"

#include <QFile>

namespace XlsxReader::detail {

namespace {

// Far beyond any workbook Excel writes; a file past it is built to make the
// reader hold or do much for nothing.
constexpr int MaxZipEntries = 100'000;

} // namespace

Result<> Package::open(const QString &path)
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

bool Package::claimsFit(const QStringList &parts)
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

Result<Part> Package::openPart(const QString &part, bool optional)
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

} // namespace XlsxReader::detail
