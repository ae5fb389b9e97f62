#include "shell/mdlCommon.h"

#include <QDir>
#include <QFileInfo>

namespace mdlCommon {

namespace {
bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

qsizetype lastSeparator(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isSeparator(path.at(i)))
            return i;
    return -1;
}

// Regular files only: no folders, no hidden files, no devices or sockets.
bool isPlainFile(const QFileInfo &info)
{
    return info.exists() && info.isFile() && !info.isHidden();
}
} // namespace

QString AddBackslash(const QString &path)
{
    if (!path.isEmpty() && isSeparator(path.back()))
        return path;
    return path + QDir::separator();
}

QString TrimAtNull(const QString &text)
{
    const qsizetype at = text.indexOf(QChar(0));
    return at < 0 ? text : text.left(at);
}

QString GetFileName(const QString &path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString GetFilePath(const QString &path)
{
    return path.left(lastSeparator(path) + 1);
}

bool FileExistsOnDisk(const QString &path)
{
    const QString name = GetFileName(path);
    if (name.isEmpty())
        return false;
    QString folder = GetFilePath(path);
    if (folder.isEmpty())
        folder = QStringLiteral(".");
    folder = QDir::fromNativeSeparators(folder);
#ifndef Q_OS_WIN
    // Here a backslash may also stand between folders.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
    const QDir dir(folder);
    if (isPlainFile(QFileInfo(dir, name)))
        return true;
    // The same name in another letter case counts as the same file.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries)
        if (entry.fileName().compare(name, Qt::CaseInsensitive) == 0 && isPlainFile(entry))
            return true;
    return false;
}

} // namespace mdlCommon
