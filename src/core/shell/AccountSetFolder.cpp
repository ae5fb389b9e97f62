#include "shell/AccountSetFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString Section = QStringLiteral("AccountSets");
const QString Key = QStringLiteral("LastFolder");

} // namespace

namespace AccountSetFolder {

QString last()
{
    QSettings settings;
    settings.beginGroup(Section);
    const QString folder = settings.value(Key).toString();
    // A folder removed or a drive taken away since: the dialog starts where it likes.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    return folder;
}

void remember(const QString &chosenFile)
{
    if (chosenFile.isEmpty())
        return;
    const QString folder = QFileInfo(chosenFile).absolutePath();
    QSettings settings;
    settings.beginGroup(Section);
    settings.setValue(Key, QDir::toNativeSeparators(folder));
}

} // namespace AccountSetFolder
