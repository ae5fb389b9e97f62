/*
 * Collects written bytes in memory and passes them to a QSaveFile in chunks of about 256 KiB, so
 * the target file is replaced only when commit succeeds. Use open, then any number of writes, then
 * commit. A chunk that is not fully written sets a failure flag that stays set: later flushes do
 * nothing and commit cancels. Destroying the object while the file is still open cancels the
 * write.
 */
#include "grid/export/ExportFile.h"

#include <QDir>

namespace {
constexpr qsizetype BufferSize = 256 * 1024;
}

ExportFile::ExportFile(const QString &fileName) : m_file(fileName)
{
    // The headroom beyond the flush threshold lets the write that crosses it append without
    // growing the buffer, unless that write is over 4 KiB.
    m_buffer.reserve(BufferSize + 4096);
}

ExportFile::~ExportFile()
{
    if (m_file.isOpen())
        m_file.cancelWriting(); // QSaveFile's destructor then drops the temporary file
}

QString ExportFile::errorText(const QString &fileName, const QString &reason)
{
    return QStringLiteral("无法保存文件“%1”：%2").arg(QDir::toNativeSeparators(fileName), reason);
}

bool ExportFile::open(QString *errorText)
{
    if (m_file.open(QIODevice::WriteOnly))
        return true;
    if (errorText)
        *errorText = ExportFile::errorText(m_file.fileName(), m_file.errorString());
    return false;
}

void ExportFile::write(const QByteArray &bytes)
{
    write(bytes.constData(), bytes.size());
}

void ExportFile::write(const char *bytes, qsizetype size)
{
    m_buffer.append(bytes, size);
    // A single large write is appended whole and then written in one go, so chunks can be bigger
    // than BufferSize.
    if (m_buffer.size() >= BufferSize)
        flush();
}

void ExportFile::flush()
{
    if (m_buffer.isEmpty() || m_failed)
        return;
    if (m_file.write(m_buffer) != m_buffer.size())
        m_failed = true;
    m_buffer.resize(0); // keeps the allocation
}

bool ExportFile::commit(QString *errorText)
{
    flush();
    // Once a chunk has failed, QSaveFile::commit is not called, and the failure is reported with
    // the file's error string.
    if (!m_failed && m_file.commit())
        return true;
    if (errorText)
        *errorText = ExportFile::errorText(m_file.fileName(), m_file.errorString());
    if (m_file.isOpen())
        m_file.cancelWriting();
    return false;
}
