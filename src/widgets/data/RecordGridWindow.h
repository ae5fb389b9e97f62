#pragma once

#include "base/ChildWindow.h"
#include "data/DataControl.h"
#include "data/RecordSaver.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <functional>

class BannerWidget;
class GridView;
class QPushButton;

// The window design the input windows share: a banner with the title and
// the command buttons over a grid that shows one table of the open account
// set. The grid is filled from a read-only query (Data1); every change is only
// recorded in the grid (the modified mark of a row, a hidden row for a
// deletion, an empty key for a new row) until SaveData writes all of them to
// the table in one pass, when the user saves, closes the window or moves on
// to the next step.
//
// A window says how it differs through its Design and by implementing
// FillData and the next step; everything else is here.
class RecordGridWindow : public QWidget, public ChildWindow
{
    Q_OBJECT
public:
    // What distinguishes one input window from the others.
    struct Design
    {
        QString tableName;                      // the table written by SaveData
        QString caption;                        // window caption
        QString bannerTitle;                    // the title on the banner
        QString bannerPicture = QStringLiteral("BANNER");
        QPoint label1Twips{90, 30};
        RecordMarkStore marks = RecordMarkStore::RowHeader;
        RecordSaveRules::HiddenColumns hiddenColumns = RecordSaveRules::HiddenColumns::NewRecordsFromItemData;
        RecordSaveRules::Values values = RecordSaveRules::Values::Typed;
        bool entryRow = false;                  // an empty row below the records for typing a new one
        QString deleteQuestion = QStringLiteral("确认删除吗?");
        int nextButtonMarginTwips = 60;         // right edge of the next-step button
        bool layoutWhileHidden = false;         // the master editor lays itself out also while hidden
        QSize sizeTwips{9600, 6000};            // when not maximized
        // Text columns (by field) whose values must show whole, like numbers
        // and dates: account numbers that differ only at the end.
        QStringList wholeTextFields{QStringLiteral("BankAccount")};
    };

    ~RecordGridWindow() override;

    // --- members of every input window --------------------------------------
    // Fields (by name) that must not be empty in a written row.
    QStringList RequiredFields;
    // True while the grid holds changes not yet written.
    bool Modified = false;

    // Fills the grid anew from the account set; discards every mark, hidden
    // row and unsaved cell.
    virtual void FillData() = 0;
    // "Save" (save, then refill, the columns keeping their widths), "Paste"
    // (the master editor grows so the lines fit and its entry row stays),
    // "Undo" (the grid's last edit and the rows' marks), the rest goes to the
    // shared grid commands. The grid's own keys (Ctrl+V, Shift+Insert,
    // Ctrl+C, Ctrl+X, Ctrl+Z) come here too. Always false.
    bool Execute(const QString &sCmd, const QVariant &sPara = QVariant()) override;
    // Writes every recorded change; true when all were written. On failure
    // the user is told why, the cursor goes to the cell at fault, and the
    // rows before it stay written. "Save", the closing question and the next
    // step all save through here.
    virtual bool SaveData();

    // Puts the cursor on the record whose key (column 1) is recordId, in the
    // column of fieldName (else the first column shown), scrolled into view,
    // and gives the grid the focus. False when no row shown holds that record.
    bool selectRecord(qint64 recordId, const QString &fieldName = QString());

    // Deletes the active row after the question (Delete key, cmdDelete).
    void deleteActiveRow();
    // The next step: the save question when there are changes, then, when
    // nothing is left pending, the window closes and the next one opens.
    void cmdNext_Click();

    // The caption followed by ":已经改变,保存修改吗?".
    QString saveQuestion() const;

    // --- controls ------------------------------------------------------------
    BannerWidget *picBanner = nullptr;
    GridView *spdData = nullptr;
    DataControl Data1;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdImport = nullptr; // "导入(&I)...": a ledger into the window's table

    // The window's table and how its grid is written back.
    QString tableName() const { return m_design.tableName; }
    RecordSaveRules saveRules() const;
    // The last row the save visits: the master editor leaves out its entry row.
    int lastRecordRow() const;

    bool isRowModified(int row) const;
    void setRowModified(int row);
    // Whether any row (a deleted one too) is marked modified.
    bool hasModifiedRows() const;

protected:
    explicit RecordGridWindow(const Design &design, QWidget *parent = nullptr);

    // A button on the banner, sized in twips. Buttons are laid out from the
    // right in the order they are added after the next-step button.
    QPushButton *addButton(const QString &objectName, const QString &text, int widthTwips, int heightTwips);
    QPushButton *addNextButton(const QString &text, int widthTwips, int heightTwips);
    // The button that opens the import window for a ledger of the kind the
    // window shows ("receivable", "deposits", "loans", asked at the click).
    void addImportButton(std::function<QString()> kind);

    // The common part of every FillData: the record source (its "?" bound to
    // parameters) through Data1 into the grid (one column per field, column 1
    // the hidden key), then the column headers and edit lengths from the fields.
    void fillGrid(const QString &recordSource, int extraRows = 0, const QVariantList &parameters = {});
    // The window's next step, after the common steps of cmdNext_Click.
    virtual void nextStep() = 0;
    // Rows the user may delete.
    virtual bool isRecordRow(int row) const;

    // Number and date columns wide enough for their widest text (never
    // narrower than set): an amount or a date shown cut is a wrong figure to
    // the eye. For windows with few rows: every row is measured.
    void widenNumberColumnsToFit();
    // The same for one changed cell: its column grows when its text needs it.
    void widenColumnToFit(int col, int row);
    // Number, date and account-number columns show their values whole.
    bool showsWholeText(int col) const;
    // Ends typing so that the cell being edited belongs to the save.
    void endEditBeforeSave();
    // The end of every save: on failure the message, and the cursor on the
    // cell at fault (col, row > 0); on success nothing is left pending.
    bool finishSave(bool ok, const QString &errorText, int col, int row);

    // Before the grid is filled with something else (another bank, another
    // table): true when nothing typed is lost by it (nothing pending, saved,
    // or the user answered No to the save question); false when the changes
    // must stay (Cancel, a failed save).
    bool mayReplaceChanges();

    // The calendar of the grid's date cells speaks Chinese.
    void useChineseCalendar();

    void setBannerTitle(const QString &title);
    // The window's size when it is not maximized.
    QSize sizeHint() const override;
    void applyLayout();
    // Places what the window shows under the banner in area: the grid, with
    // the margin it has on the left also on the right.
    virtual void placeContent(const QRect &area);

    int px(int twips) const;

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // Grid events.
    virtual void spdData_Change(int col, int row);
    virtual void spdData_EditMode(int col, int row, bool mode, bool changeMade);
    void spdData_KeyDown(int key, Qt::KeyboardModifiers modifiers, bool &handled);
    void spdData_MouseDown(Qt::MouseButton button, const QPoint &globalPos);

    Design m_design;

private:
    void pasteClipboard();
    void growColumnTo(int col, int textPixels);
    QList<int> columnWidths() const;
    // The columns get back the widths they had before a refill (number, date
    // and account columns growing when a value needs it).
    void keepColumnWidths(const QList<int> &widths);

    // Answer to the save question: true when the user may go on (saved or
    // answered No), false when the changes must stay (Cancel, failed save).
    enum class SaveAnswer { Saved, Discard, Stay };
    SaveAnswer askToSave();

    struct BannerButton
    {
        QPushButton *button;
        QSize twips;
    };
    QList<BannerButton> m_buttons; // the next-step button first
};
