// The check before sending in the letter windows: the button "发函前检查",
// the question before the letters print, the findings dialog.

#include "letters/LetterWindow.h"

#include "base/Dialogs.h"
#include "base/OpenEngagement.h"
#include "base/WaitCursor.h"
#include "data/Database.h"
#include "grid/GridCommands.h"
#include "grid/GridView.h"
#include "grid/Sheet.h"
#include "grid/SheetPrinter.h"
#include "letters/PrePrintCheckDialog.h"

#include <QStringList>
#include <QTabBar>

namespace {

// How many findings the question before printing lists; the dialog lists all.
constexpr std::size_t QuestionLines = 10;

const QString NoAccountSet = QStringLiteral("没有打开的帐套，无法进行发函前检查。");

QString printQuestion(const PrePrintFindings &found)
{
    QString summary = PrePrintCheck::summary(found.size());
    summary.chop(1); // its full stop: the list follows
    QStringList lines{summary + QStringLiteral("：")};
    for (std::size_t i = 0; i < found.size() && i < QuestionLines; ++i)
        lines << QStringLiteral("%1. %2").arg(i + 1).arg(found[i].text);
    if (found.size() > QuestionLines)
        lines << QStringLiteral("……另有 %1 个问题。").arg(found.size() - QuestionLines);
    lines << QString() << QStringLiteral("仍然打印吗？（“否”：不打印，返回并列出这些问题。）");
    return lines.join(u'\n');
}

} // namespace

Result<PrePrintFindings> LetterWindow::checkLetters()
{
    const std::shared_ptr<Database> db = gDatabase;
    if (!db)
        return Failure{NoAccountSet};
    const WaitCursor hourglass;
    Result<PrePrintFindings> found = PrePrintCheck::checkRecords(*db, m_design.kind);
    if (!found)
        return found;
    const QPageSize paper = SheetPrinter::currentPaper();
    // On the letter template tab the template is the whole sheet; its height
    // is fixed only when the tab is left.
    const int tab = selectedTab();
    const int templateRows = tab == LetterTemplateTab ? letterSheet().rowCount() : MaxRowLetter;
    const Result<PrePrintFindings> cut =
        tab == LetterContentTab
            ? PrePrintCheck::checkPrinted(*db, m_design.kind, letterSheet(), templateRows, paper)
            : PrePrintCheck::checkTemplate(*db, m_design.kind, letterSheet(), templateRows, paper);
    if (!cut)
        return cut;
    found->insert(found->end(), cut->begin(), cut->end());
    return found;
}

void LetterWindow::cmdCheck_Click()
{
    const Result<PrePrintFindings> found = checkLetters();
    if (!found) {
        Dialogs::show(this, found.errorText(), Dialogs::Icon::Information);
        return;
    }
    if (found->empty()) {
        // A list still open from an earlier check says so too.
        if (m_checkDialog)
            m_checkDialog->setFindings(m_design.kind, *found);
        Dialogs::show(this, PrePrintCheck::summary(0), Dialogs::Icon::Information);
        return;
    }
    showFindings(*found);
}

bool LetterWindow::letterPrintGoesAhead(QWidget *parent, PrePrintFindings &held)
{
    const Result<PrePrintFindings> found = checkLetters();
    if (found && found->empty())
        return true;
    const QString question =
        found ? printQuestion(*found)
              : QStringLiteral("发函前检查没有完成：%1\n\n仍然打印吗？").arg(found.errorText());
    if (Dialogs::show(parent, question, Dialogs::Icon::Question, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        return true;
    if (found)
        held = *found;
    return false;
}

void LetterWindow::printLetters(bool preview)
{
    PrePrintFindings held;
    const auto gate = [this, &held](QWidget *parent) { return letterPrintGoesAhead(parent, held); };
    QWidget *parent = SpdData->window();
    if (preview)
        GridCommands::PrintPreview(letterSheet(), parent, gate);
    else if (gate(this))
        GridCommands::Print(letterSheet(), parent);
    if (!held.empty())
        showFindings(held);
}

void LetterWindow::exportPdf()
{
    GridView *spread = visibleSpread();
    if (!spread)
        return;
    // The file is offered under the window's and the tab's names, so that the
    // letters, the envelopes and the templates do not take each other's.
    const QString title = windowTitle() + u'-' + TabStrip1->tabText(selectedTab() - 1);
    if (selectedTab() != LetterContentTab) {
        GridCommands::ExportPdf(spread->sheet(), spread->window(), title);
        return;
    }
    // A PDF of the letters goes out as printed letters do: the same question
    // first, and nothing written when it holds them back.
    PrePrintFindings held;
    if (letterPrintGoesAhead(this, held))
        GridCommands::ExportPdf(letterSheet(), spread->window(), title);
    if (!held.empty())
        showFindings(held);
}

PrePrintCheckDialog *LetterWindow::showFindings(const PrePrintFindings &findings)
{
    if (!m_checkDialog) {
        m_checkDialog = new PrePrintCheckDialog(this);
        connect(m_checkDialog, &PrePrintCheckDialog::recheckRequested, this, [this] {
            const Result<PrePrintFindings> again = checkLetters();
            if (!again)
                Dialogs::show(m_checkDialog, again.errorText(), Dialogs::Icon::Information);
            else if (m_checkDialog)
                m_checkDialog->setFindings(m_design.kind, *again);
        });
    }
    m_checkDialog->setFindings(m_design.kind, findings);
    m_checkDialog->show();
    m_checkDialog->raise();
    m_checkDialog->activateWindow();
    return m_checkDialog;
}

PrePrintCheckDialog *LetterWindow::checkDialog() const
{
    return m_checkDialog;
}
