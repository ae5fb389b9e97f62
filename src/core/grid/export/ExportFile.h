#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// The output file of the text-based exports: written through a temporary file
// beside the target (QSaveFile) and buffered, so exporters can write small
// pieces cheaply. Nothing replaces the target until commit() succeeds.
class ExportFile
{
public:
    explicit ExportFile(const QString &fileName);
    ~ExportFile(); // without a successful commit the temporary file is removed

    Result<> open();
    void write(const QByteArray &bytes);
    void write(const char *bytes, qsizetype size);
    void write(const QString &text) { write(text.toUtf8()); }
    Result<> commit();

    // The message for a file that could not be written.
    static QString errorText(const QString &fileName, const QString &reason);

private:
    void flush();

    QSaveFile m_file;
    QByteArray m_buffer;
    bool m_failed = false;
    QString m_reason; // why the write failed
};
