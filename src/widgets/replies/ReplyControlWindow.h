#pragma once

#include "data/RecordGridWindow.h"
#include "grid/Sheet.h"
#include "letters/LetterKind.h"
#include "letters/LetterRun.h"

#include <QSet>

#include <vector>

class MergeMaps;

class ControlSummaryPanel;

// A confirmation control sheet as a child window of the main window: one row
// per letter, in the letters' order and numbering, where the user keeps what
// happened to each letter (sent when and how, answered or not, the amounts
// the reply confirms, differences explained, alternative procedures,
// conclusion, who did and who reviewed it). The book amounts, the state and
// the differences are shown, not typed; the figures above the grid follow
// every change. Lines of letters no longer made stay, in grey, until they are
// deleted, so nothing typed is lost.
//
// The record-grid rules hold: changes are marked per row and written in one
// pass by "Save", on closing (after the save question) and nowhere else; the
// Delete key deletes the active row's reply after the question; "Paste"
// pastes at the active cell. "Print", "PrintPreview" and "SaveAs" work on the
// printed form of the sheet (ControlReport), with its title, engagement and
// summary.
class ReplyControlWindow : public RecordGridWindow
{
    Q_OBJECT
public:
    ~ReplyControlWindow() override;

    LetterKind kind() const { return m_kind; }

    // Reads the control sheet from the open account set into the grid.
    void FillData() override;
    // "Print", "PrintPreview" and "SaveAs" act on the printed sheet; the rest
    // (also "Save") as in every input window.
    bool Execute(const QString &sCmd, const QVariant &sPara = QVariant()) override;
    // Writes every changed row into the reply table; true when all were
    // written. On failure the user is told why and the cursor goes to the
    // cell at fault; the rows before it stay written.
    bool SaveData() override;

    // The printed sheet as it stands now (built afresh from the grid).
    Sheet &reportSheet();

    ControlSummaryPanel *summaryPanel() const { return m_summary; }
    // Recomputes the figures from the grid now (they are otherwise brought up
    // to date once the events of a change have been handled).
    void refreshSummary();

    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdPreview = nullptr;
    QPushButton *cmdSecond = nullptr;

    // "第二次询证": the second requests of the letters not answered (or of
    // the letters of the selected rows), to the preview or to PDF files, and
    // their sending recorded in the sheet and saved.
    void cmdSecond_Click();

protected:
    ReplyControlWindow(LetterKind kind, QWidget *parent = nullptr);

    void nextStep() override {}
    void spdData_Change(int col, int row) override;
    void spdData_EditMode(int col, int row, bool mode, bool changeMade) override;

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void layoutSummary();
    // The letter keys of the selected rows when more than one row is selected.
    QSet<qint64> selectedLetters() const;
    // The generated second requests written where the user chose; false
    // when nothing was written (cancelled, or a failure the user was told of).
    bool writeSecondRequests(int output, Sheet &letters, int templateRows,
                             const std::vector<LetterRun::Letter> &made, const MergeMaps &maps);
    void scheduleSummary();

    LetterKind m_kind;
    ControlSummaryPanel *m_summary = nullptr;
    Sheet m_report;
    bool m_summaryPending = false;
};
