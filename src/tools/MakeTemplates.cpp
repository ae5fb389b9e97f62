// Build step: writes our letter and envelope templates into a folder (the
// program folder of the build), one .ss6 file each.
#include "grid/SheetFile.h"
#include "letters/LetterTemplates.h"
#include "letters/TemplateBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    // Exactly one argument, the target folder, is accepted. A wrong count exits with 2, and any
    // other failure exits with 1.
    if (args.size() != 2) {
        err << "usage: tavohz-templates FOLDER\n";
        return 2;
    }
    const QDir folder(args.at(1));
    // mkpath also creates missing parent folders.
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        err << "cannot create " << folder.path() << "\n";
        return 1;
    }
    // Each pair holds the file name under which a sheet is saved and the sheet built in code: one
    // counterparty letter, two bank-letter forms and the envelope.
    const QList<std::pair<QString, Sheet>> files{
        {LetterTemplates::letterFileName(LetterKind::Counterparty), TemplateBuilder::counterpartyLetter()},
        {LetterTemplates::bankLetterFileName(LetterTemplates::BankForm::Standard),
         TemplateBuilder::bankLetterStandard()},
        {LetterTemplates::bankLetterFileName(LetterTemplates::BankForm::BankFills),
         TemplateBuilder::bankLetterBankFills()},
        {LetterTemplates::envelopeSaveName(), TemplateBuilder::envelope()},
    };
    for (const auto &[name, sheet] : files) {
        // The first failed save stops the run, and the files saved before it stay in the folder.
        if (const Result<> saved = SheetFile::save(sheet, folder.filePath(name)); !saved) {
            err << name << ": " << saved.errorText() << "\n";
            return 1;
        }
    }
    return 0;
}
