#pragma once

#include "base/AppPaths.h"
#include "base/Result.h"
#include "data/Database.h"
#include "grid/Sheet.h"
#include "grid/SheetFile.h"
#include "shell/mdlGlobalHZ.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// What a test of the letter windows starts from: a program folder of its own
// whose templates are the test's small ones, and a scratch copy of the demo
// engagement opened as the open account set.
class LetterWindowFolders
{
public:
    Result<> make(const Sheet &letter, const Sheet &envelope)
    {
        m_programDir = std::make_unique<QTemporaryDir>();
        m_dataDir = std::make_unique<QTemporaryDir>();
        program = TestSupport::makeProgramFolder(*m_programDir);
        for (const QString &file : {letterFile(false), letterFile(true)})
            if (Result<> saved = SheetFile::save(letter, file); !saved)
                return saved;
        QFile::remove(program + "/template_Env.ss6"); // the name the envelope is read under when both exist
        if (Result<> saved = SheetFile::save(envelope, envelopeFile()); !saved)
            return saved;

        const QString account = m_dataDir->filePath("demo.cfz");
        if (!QFile::copy(program + "/demo.cfz", account))
            return Result<>::failure(QStringLiteral("cannot copy the demo engagement"));
        QFile::setPermissions(account, QFile::ReadOwner | QFile::WriteOwner);
        const Result<std::shared_ptr<Database>> opened = Database::open(account);
        gDatabase = opened.valueOr(nullptr);
        return Result<>::from(opened);
    }

    // The account set closed, the program folder forgotten and removed.
    void clear()
    {
        gDatabase.reset();
        AppPaths::setProgramFolderForTesting(QString());
        m_dataDir.reset();
        m_programDir.reset();
    }

    QString letterFile(bool bank) const { return program + (bank ? "/template_bletter.ss6" : "/template_letter.ss6"); }
    QString envelopeFile() const { return program + "/template_env.ss6"; }

    QString program;

private:
    std::unique_ptr<QTemporaryDir> m_programDir;
    std::unique_ptr<QTemporaryDir> m_dataDir;
};
