#pragma once

#include "base/Dialogs.h"

#include <QList>
#include <QStringList>

// Dialogs answered from a script, for tests: every message shown is recorded,
// answers are taken from the queues in order (a default when a queue is empty).
class ScriptedDialogs : public Dialogs
{
public:
    struct Shown {
        QString text;
        QString title;
        Icon icon;
        QMessageBox::StandardButtons buttons;
    };

    QList<QMessageBox::StandardButton> answers;  // next answers to message()
    QStringList openAnswers;                     // next paths from openFile ("" = cancel)
    QStringList saveAnswers;                     // next paths from saveFile ("" = cancel)
    QStringList filterAnswers;                   // next selected filters of file dialogs
    QStringList folderAnswers;                   // next folders from chooseFolder ("" = cancel)
    QList<FolderRequest> folderRequests;         // folder dialogs in the order shown
    QList<Shown> shown;                          // messages in the order shown
    QList<FileRequest> fileRequests;             // file dialogs in the order shown

    QMessageBox::StandardButton message(QWidget *parent, const QString &text, Icon icon,
                                        QMessageBox::StandardButtons buttons,
                                        const QString &title) override;
    QString openFile(QWidget *parent, const FileRequest &request) override;
    QString saveFile(QWidget *parent, const FileRequest &request) override;
    QString chooseFolder(QWidget *parent, const FolderRequest &request) override;

    QString lastText() const { return shown.isEmpty() ? QString() : shown.constLast().text; }
};

// Installs a ScriptedDialogs for the lifetime of the guard.
class ScriptedDialogsGuard
{
public:
    ScriptedDialogsGuard() { Dialogs::setInstance(&dialogs); }
    ~ScriptedDialogsGuard() { Dialogs::setInstance(nullptr); }
    ScriptedDialogs dialogs;
};
