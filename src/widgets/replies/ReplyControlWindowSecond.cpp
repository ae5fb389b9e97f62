// The control sheet's button "第二次询证": second requests of the letters not
// answered, written where the user chooses, their sending kept in the sheet.

#include "replies/ReplyControlWindow.h"

#include "base/Dialogs.h"
#include "base/OpenEngagement.h"
#include "base/WaitCursor.h"
#include "data/Database.h"
#include "grid/GridCommands.h"
#include "grid/GridView.h"
#include "letters/LetterSplit.h"
#include "letters/LetterTemplates.h"
#include "letters/MergeMaps.h"
#include "replies/ControlSheetLayout.h"
#include "replies/SecondRequest.h"
#include "replies/SecondRequestDialog.h"
#include "replies/SecondRequestLetters.h"

#include <QDir>
#include <QFileInfo>

using namespace ControlSheetLayout;

QSet<qint64> ReplyControlWindow::selectedLetters() const
{
    const Sheet &sheet = spdData->sheet();
    const SheetRange sel = sheet.selection();
    QSet<qint64> keys;
    if (!sel.allRows() && sel.row1 == sel.row2)
        return keys; // the active cell alone selects nothing
    const int first = sel.allRows() ? 1 : std::max(1, std::min(sel.row1, sel.row2));
    const int last = sel.allRows() ? sheet.rowCount() : std::min(sheet.rowCount(), std::max(sel.row1, sel.row2));
    for (int row = first; row <= last; ++row)
        if (!sheet.isRowHidden(row))
            keys.insert(sheet.cellText(ColLetterId, row).trimmed().toLongLong());
    return keys;
}

void ReplyControlWindow::cmdSecond_Click()
{
    const std::shared_ptr<Database> db = gDatabase;
    if (!db || !db->isOpen()) {
        Dialogs::show(this, QStringLiteral("没有打开的帐套，无法生成第二次询证函。"), Dialogs::Icon::Information);
        return;
    }
    if (spdData->editMode())
        spdData->setEditMode(false);

    const QSet<qint64> selected = selectedLetters();
    const SecondRequest::Choice choice = SecondRequest::choose(readRows(spdData->sheet()), selected);
    if (choice.letters.isEmpty()) {
        QString text = selected.isEmpty()
                           ? QStringLiteral("没有需要第二次询证的询证函：没有已发函（填有发函日期）而未回函的询证函。")
                           : QStringLiteral("选中的询证函都不需要第二次询证：\n") + choice.skipped.join(u'\n');
        Dialogs::show(this, text, Dialogs::Icon::Information);
        return;
    }

    SecondRequestDialog dialog(m_kind, choice, this);
    if (dialog.exec() != QDialog::Accepted)
        return;

    // The letters from the saved letter template, as the letter window makes them.
    Sheet letters;
    const QString templatePath = LetterTemplates::letterTemplatePath(m_kind);
    const LetterTemplates::LoadedTemplate loaded = LetterTemplates::loadTemplate(letters, templatePath);
    if (!loaded.read.ok()) {
        Dialogs::show(this,
                      QStringLiteral("无法读取模版“%1”：%2").arg(QDir::toNativeSeparators(templatePath),
                                                              loaded.read.errorText()),
                      Dialogs::Icon::Error);
        return;
    }
    MergeMaps maps;
    std::vector<LetterRun::Letter> made;
    int templateRows = loaded.rows;
    const RunResult run = [&] {
        const WaitCursor hourglass;
        return SecondRequestLetters::generate(m_kind, letters, templateRows, *db, choice.letters, maps, made);
    }();
    if (!run) {
        Dialogs::show(this, QStringLiteral("没有生成第二次询证函：") + run.errorText(), Dialogs::Icon::Error);
        return;
    }
    if (made.empty()) {
        Dialogs::show(this, QStringLiteral("没有生成第二次询证函：这些询证函已不再生成（余额未选中，或银行已没有要函证的项目）。"),
                      Dialogs::Icon::Information);
        return;
    }

    if (!writeSecondRequests(int(dialog.output()), letters, templateRows, made, maps))
        return;

    if (!dialog.recordSending())
        return;
    SecondRequest::recordInGrid(spdData->sheet(), SecondRequest::keysOf(choice.letters), dialog.sending());
    Modified = true;
    refreshSummary();
    SaveData();
}

bool ReplyControlWindow::writeSecondRequests(int output, Sheet &letters, int templateRows,
                                             const std::vector<LetterRun::Letter> &made, const MergeMaps &maps)
{
    using Output = SecondRequestDialog::Output;
    const QString start = gDatabase ? QFileInfo(gDatabase->name()).absolutePath() : QString();
    switch (Output(output)) {
    case Output::Preview: {
        GridCommands::PrintPreview(letters, this);
        return true;
    }
    case Output::OnePdf:
        return GridCommands::ExportPdf(letters, this, SecondRequestLetters::mark());
    case Output::Split: {
        const QString folder = Dialogs::instance().chooseFolder(
            this, {QStringLiteral("每封一个PDF文件：选择存放的文件夹"), start});
        if (folder.isEmpty())
            return false;
        const LetterSplit::Engagement engagement{maps.engagement().value(QStringLiteral("截止日期")),
                                                 maps.engagement().value(QStringLiteral("事务所名称"))};
        const Result<LetterSplit::Written> written = [&] {
            const WaitCursor hourglass;
            return LetterSplit::write({&letters, templateRows, made}, engagement, folder);
        }();
        if (!written) {
            Dialogs::show(this, QStringLiteral("没有写完每封一个的PDF文件：") + written.errorText(), Dialogs::Icon::Error);
            return false;
        }
        Dialogs::show(this,
                      QStringLiteral("已写出 %1 个PDF文件（每封第二次询证函一个）到文件夹：\n%2")
                          .arg(written->files.size())
                          .arg(QDir::toNativeSeparators(folder)),
                      Dialogs::Icon::Information);
        return true;
    }
    }
    return false;
}
