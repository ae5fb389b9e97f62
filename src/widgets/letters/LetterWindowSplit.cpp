// The letter window's button "每封一个PDF文件": the letters as one PDF file each.

#include "letters/LetterWindow.h"

#include "base/Dialogs.h"
#include "base/OpenEngagement.h"
#include "base/WaitCursor.h"
#include "data/Database.h"
#include "grid/Sheet.h"
#include "grid/SheetPrinter.h"
#include "letters/LetterSplit.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

#include <memory>

void LetterWindow::cmdSplit_Click()
{
    const std::shared_ptr<Database> db = gDatabase;
    if (!db) {
        Dialogs::show(this, QStringLiteral("没有打开的帐套，无法生成信函。"), Dialogs::Icon::Information);
        return;
    }
    // Letters sent as files are checked as printed ones are: held back,
    // nothing is asked for and nothing written, and the findings are listed.
    PrePrintFindings held;
    if (!letterPrintGoesAhead(this, held)) {
        if (!held.empty())
            showFindings(held);
        return;
    }
    // Then the folder: a cancel leaves the window as it was.
    const QString start = !m_splitFolder.isEmpty() ? m_splitFolder : QFileInfo(db->name()).absolutePath();
    const QString folder = Dialogs::instance().chooseFolder(
        this, {QStringLiteral("每封一个PDF文件：选择存放的文件夹"), start});
    if (folder.isEmpty())
        return;
    m_splitFolder = folder;

    // The letters shown on their tab, or made there now.
    if (selectedTab() != LetterContentTab)
        selectTab(LetterContentTab);
    if (!m_lettersMade)
        return; // the run has said why
    if (m_letters.empty()) {
        Dialogs::show(this, QStringLiteral("没有要生成的询证函，没有写出文件。"), Dialogs::Icon::Information);
        return;
    }

    const LetterSplit::Engagement engagement{m_maps.engagement().value(QStringLiteral("截止日期")),
                                             m_maps.engagement().value(QStringLiteral("事务所名称"))};
    // Many letters take a while (each file embeds its fonts): a progress
    // dialog with a cancel, as for a long print.
    std::unique_ptr<QProgressDialog> progress;
    if (int(m_letters.size()) > SheetPrinter::ProgressThreshold) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("正在写出PDF文件..."), QStringLiteral("取消"), 0,
                                                     int(m_letters.size()), this);
        progress->setWindowTitle(Dialogs::AppTitle);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        progress->setValue(0);
    }
    const LetterSplit::Progress onFile = [&progress](int done, int) {
        if (!progress)
            return true;
        progress->setValue(done);
        return !progress->wasCanceled();
    };
    const Result<LetterSplit::Written> written = [&] {
        const WaitCursor hourglass;
        return LetterSplit::write({&letterSheet(), MaxRowLetter, m_letters}, engagement, folder, nullptr, onFile);
    }();
    progress.reset();
    if (!written && written.errorCode() == Failure::Cancelled) {
        Dialogs::show(this, written.errorText(), Dialogs::Icon::Information);
        return;
    }
    if (!written) {
        Dialogs::show(this, QStringLiteral("没有写完每封一个的PDF文件：") + written.errorText(), Dialogs::Icon::Error);
        return;
    }
    Dialogs::show(this,
                  QStringLiteral("已写出 %1 个PDF文件（每封询证函一个）到文件夹：\n%2\n\n清单：%3")
                      .arg(written->files.size())
                      .arg(QDir::toNativeSeparators(folder), LetterSplit::manifestName()),
                  Dialogs::Icon::Information);
}
