#include "grid/export/ExportFile.h"

#include <QDir>

namespace {
constexpr qsizetype BufferSize = 256 * 1024;
}

ExportFile::ExportFile(const QString &fileName) : m_file(fileName)
{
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

Result<> ExportFile::open()
{
    // Unbuffered (the buffer is ours): QSaveFile does not notice a write that
    // fails while commit() empties its own buffer, and would put the
    // cut-short file in place.
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {};
    return Result<>::failure(errorText(m_file.fileName(), m_file.errorString()));
}

void ExportFile::write(const QByteArray &bytes)
{
    write(bytes.constData(), bytes.size());
}

void ExportFile::write(const char *bytes, qsizetype size)
{
    m_buffer.append(bytes, size);
    if (m_buffer.size() >= BufferSize)
        flush();
}

void ExportFile::flush()
{
    if (m_buffer.isEmpty() || m_failed)
        return;
    // A disk that fills up takes part of a write without an error; writing the
    // rest then fails with the reason, kept for the message.
    qint64 done = 0;
    while (done < m_buffer.size()) {
        const qint64 n = m_file.write(m_buffer.constData() + done, m_buffer.size() - done);
        if (n <= 0) {
            m_failed = true;
            m_reason = m_file.errorString();
            break;
        }
        done += n;
    }
    m_buffer.resize(0); // keeps the allocation
}

Result<> ExportFile::commit()
{
    flush();
    if (!m_failed && m_file.commit())
        return {};
    const QString message = errorText(m_file.fileName(), m_failed ? m_reason : m_file.errorString());
    if (m_file.isOpen())
        m_file.cancelWriting();
    return Result<>::failure(message);
}
