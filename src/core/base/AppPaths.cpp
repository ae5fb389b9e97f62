#include "base/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &overrideFolder()
{
    static QString folder;
    return folder;
}

const QString BlankAccountSet = QStringLiteral("hz.sHZ");
const QString InstalledFolder = QStringLiteral("share/tavohz");
} // namespace

namespace AppPaths {

QString programFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return programFolderFor(QCoreApplication::applicationDirPath());
}

void setProgramFolderForTesting(const QString &folder)
{
    overrideFolder() = folder;
}

QString programFolderFor(const QString &executableFolder)
{
    const QDir beside(executableFolder);
    if (beside.exists(BlankAccountSet))
        return executableFolder;
    const QString installed = QDir::cleanPath(beside.absoluteFilePath(QStringLiteral("../") + InstalledFolder));
    if (QDir(installed).exists(BlankAccountSet))
        return installed;
    return executableFolder;
}

bool programFolderTakesSaves()
{
    const QString folder = QDir::cleanPath(programFolder());
    if (folder.endsWith(QLatin1Char('/') + InstalledFolder))
        return false;
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

QString userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace AppPaths
