#pragma once

#include "base/AppPaths.h"
#include "base/Result.h"
#include "ScriptedDialogs.h"
#include "shell/Application.h"
#include "shell/frmMain.h"
#include "shell/mdlGlobalHZ.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// The program as a user starts it on the demo engagement: a program folder
// of its own with the shipped templates, a scratch copy of the demo account
// set opened by the application, and the main window shown.
class DemoProgram
{
public:
    Result<> start()
    {
        m_programDir = std::make_unique<QTemporaryDir>();
        m_dataDir = std::make_unique<QTemporaryDir>();
        program = TestSupport::makeProgramFolder(*m_programDir);
        const QString account = m_dataDir->filePath("demo.cfz");
        if (!QFile::copy(program + "/demo.cfz", account))
            return Result<>::failure(QStringLiteral("cannot copy the demo engagement"));
        QFile::setPermissions(account, QFile::ReadOwner | QFile::WriteOwner);
        app = std::make_unique<Application>();
        gApplication = app.get();
        ScriptedDialogsGuard guard;
        app->DoOpenDB(account);
        if (!gDatabase)
            return Result<>::failure(QStringLiteral("the demo engagement did not open"));
        app->mainWindow()->resize(1100, 800);
        app->mainWindow()->show();
        return {};
    }

    // The program closed, its account set and folders gone.
    void stop()
    {
        app.reset();
        gApplication = nullptr;
        gDatabase.reset();
        AppPaths::setProgramFolderForTesting(QString());
        m_dataDir.reset();
        m_programDir.reset();
    }

    frmMain *main() const { return app->mainWindow(); }

    std::unique_ptr<Application> app;
    QString program;

private:
    std::unique_ptr<QTemporaryDir> m_programDir;
    std::unique_ptr<QTemporaryDir> m_dataDir;
};
