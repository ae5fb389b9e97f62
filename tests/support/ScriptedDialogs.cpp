#include "ScriptedDialogs.h"

namespace {
// The answer a user closing the box would most likely give.
QMessageBox::StandardButton defaultAnswer(QMessageBox::StandardButtons buttons)
{
    if (buttons & QMessageBox::Ok)
        return QMessageBox::Ok;
    if (buttons & QMessageBox::Yes)
        return QMessageBox::Yes;
    return QMessageBox::Cancel;
}

QString takeFile(QStringList &answers, QStringList &filters, const Dialogs::FileRequest &r)
{
    if (r.selectedFilter && !filters.isEmpty())
        *r.selectedFilter = filters.takeFirst();
    return answers.isEmpty() ? QString() : answers.takeFirst();
}
} // namespace

QMessageBox::StandardButton ScriptedDialogs::message(QWidget *, const QString &text, Icon icon,
                                                     QMessageBox::StandardButtons buttons,
                                                     const QString &title)
{
    shown.append({text, title, icon, buttons});
    return answers.isEmpty() ? defaultAnswer(buttons) : answers.takeFirst();
}

QString ScriptedDialogs::openFile(QWidget *, const FileRequest &request)
{
    fileRequests.append(request);
    return takeFile(openAnswers, filterAnswers, request);
}

QString ScriptedDialogs::saveFile(QWidget *, const FileRequest &request)
{
    fileRequests.append(request);
    return takeFile(saveAnswers, filterAnswers, request);
}

QString ScriptedDialogs::chooseFolder(QWidget *, const FolderRequest &request)
{
    folderRequests.append(request);
    return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
}
