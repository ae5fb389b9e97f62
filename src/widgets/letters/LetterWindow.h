#pragma once

#include "base/ChildWindow.h"
#include "letters/LetterKind.h"
#include "letters/LetterRun.h"
#include "letters/LetterTemplates.h"
#include "letters/MergeMaps.h"
#include "letters/PrePrintCheck.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class BannerWidget;
class GridView;
class PrePrintCheckDialog;
class QComboBox;
class QLabel;
class QMdiSubWindow;
class QPushButton;
class QTabBar;
class Sheet;
class cSpreadPainter;

// The letter window both kinds of confirmation share (frmWLPrint for the
// counterparties, frmBankPrint for the banks): a letter sheet and an envelope
// sheet whose top rows are the templates, four tabs to edit either template
// or to see the letters and envelopes made from them, and a button to the
// print preview.
//
// The templates are read from the program folder when the window opens and
// written back only by "Save". On the output tabs the sheets receive the
// generated letters and envelopes below their (then hidden) template rows;
// going back to a template tab cuts the output away.
//
// The button "每封一个PDF文件" writes the letters as one PDF file each into
// a folder the user chooses (LetterSplit), for sending by e-mail.
//
// Before letters go out the button "发函前检查" checks the account set and the
// letters as they would print; printing the letters asks first when the
// check finds something.
class LetterWindow : public QWidget, public ChildWindow
{
    Q_OBJECT
public:
    // What sets the two windows apart.
    struct Design
    {
        LetterKind kind = LetterKind::Counterparty;
        QString caption;
        bool maximized = false;      // opens maximised, else at sizeTwips
        QSize sizeTwips{12000, 8400};
    };

    // The tabs of TabStrip1, by their index (1 to 4).
    enum Tab { LetterTemplateTab = 1, EnvelopeTemplateTab = 2, LetterContentTab = 3, EnvelopeContentTab = 4 };

    ~LetterWindow() override;

    LetterKind kind() const { return m_design.kind; }
    const Design &design() const { return m_design; }

    // --- state -----------------------------------------------------------------
    // Template heights of the letter and the envelope sheet: the row counts
    // after loading and after every visit of their template tab.
    qint32 MaxRowLetter = 0;
    qint32 MaxRowEnv = 0;
    // The tab shown last (1 to 4); 0 until the first tab switch.
    qint16 LastTab = 0;
    // A sheet was changed (on any tab) since the window opened or the
    // templates were saved: closing asks whether to save the templates.
    bool Modified = false;

    // --- commands ----------------------------------------------------------------
    // "Save" writes both templates; every other command goes to the shared
    // grid commands on the sheet shown. Whatever fails inside is dropped.
    bool Execute(const QString &sCmd, const QVariant &sPara = QVariant()) override;
    // Part of every document window; these windows have nothing to fill.
    void FillData();
    // The letters (tab "信件内容") and the envelopes (tab "信封内容"), made
    // afresh from the templates and the open account set.
    void Generate1();
    void Generate2();
    // Writes both templates to their files (each atomically), on the way
    // leaving the window on tab 2. False, after telling the user why, when a
    // file could not be written.
    bool SaveTemplates();

    // The selected tab (1 to 4), and selecting one as a click on it does.
    int selectedTab() const;
    void selectTab(int k);

    // The caption followed by ":已经改变,保存修改吗?".
    QString saveQuestion() const;
    // The question asked on closing: saveQuestion(), and, once generated
    // letters or envelopes were edited, a note that saving keeps only the
    // templates.
    QString closingQuestion() const;
    // True when the generated letters or envelopes were edited since the
    // templates were last saved.
    bool editedOutput() const { return m_editedOutput; }
    // The painter now bound to the format tool bar (a new one at every
    // activation and tab switch).
    cSpreadPainter *painter() const;
    // True while this window is the main window's active document window.
    bool isActiveLetterWindow() const;

    // The template files of this window: where they are read, where saved.
    QString letterTemplatePath() const;
    QString letterTemplateSavePath() const;
    QString envelopeOpenPath() const;
    QString envelopeSavePath() const;

    // --- the check before sending (LetterWindowCheck.cpp) ---------------------------
    // The account set and the letters as they would print: on the tab
    // "信件内容" the letters shown, elsewhere letters made from the template
    // in the window (also when it is not saved yet).
    Result<PrePrintFindings> checkLetters();
    // The button: the findings listed, or a message that there are none.
    void cmdCheck_Click();
    // Asked before the letters print: true when nothing was found or the user
    // prints anyway; false when the user goes back (the findings in held).
    bool letterPrintGoesAhead(QWidget *parent, PrePrintFindings &held);
    // The findings dialog, opened or brought up to date; null while none is open.
    PrePrintCheckDialog *showFindings(const PrePrintFindings &findings);
    PrePrintCheckDialog *checkDialog() const;

    // --- one PDF file per letter ---------------------------------------------------
    // The button: asks for a folder, makes the letters (on the tab "信件内容"
    // the letters shown, else the tab is selected and they are made) and
    // writes each into a file of its own with the manifest beside them; tells
    // how many files were written where, or why not.
    void cmdSplit_Click();

    // --- the bank letter's form (LetterWindowForm.cpp) -------------------------------
    // The bank window prints the standard form (格式一) or the form where the
    // bank fills in items 3 to 14 (格式二), each a template file of its own;
    // the choice is kept for the next time. Choosing the other form with
    // template changes not saved asks first (保存 / 不保存 / 取消); false
    // when the user goes back.
    LetterTemplates::BankForm bankForm() const { return m_bankForm; }
    bool setBankForm(LetterTemplates::BankForm form);

    // --- controls ------------------------------------------------------------------
    BannerWidget *picBanner = nullptr;
    QTabBar *TabStrip1 = nullptr;
    GridView *SpdData = nullptr;  // letter sheet
    GridView *SpdData2 = nullptr; // envelope sheet
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdCheck = nullptr;
    QPushButton *cmdSplit = nullptr;
    QLabel *lblForm = nullptr;     // bank window only
    QComboBox *cboForm = nullptr;  // bank window only

    Sheet &letterSheet();
    Sheet &envelopeSheet();
    // The sheet of the tab shown.
    GridView *visibleSpread() const;

protected:
    explicit LetterWindow(const Design &design, QWidget *parent = nullptr);

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void Form_Activate();
    void TabStrip1_Click();
    void AttachPainter();
    void ShowFormatBar(bool on);
    void layoutControls();
    void connectActivation();
    void onSubWindowActivated(QMdiSubWindow *sub);

    void spd_KeyDown(GridView *spread, int key, bool &handled);
    void spd_MouseDown(Qt::MouseButton button, const QPoint &globalPos);
    void cmdNext_Click();
    // "Print" and "PrintPreview" of the letters, each print asking first.
    void printLetters(bool preview);
    // "ExportPdf" of the sheet shown; the letters ask first as a print does.
    void exportPdf();

    int px(int twips) const;
    bool saveSheet(const Sheet &sheet, const QString &path);
    // A user's edit of either sheet on the tab shown.
    void noteChange();

    Design m_design;
    MergeMaps m_maps; // CollVar/CollVarName and CollField/CollFieldName
    QPointer<cSpreadPainter> m_painter;
    QPointer<PrePrintCheckDialog> m_checkDialog;
    bool m_activeChild = false;
    void createFormChooser();
    void layoutFormChooser();

    LetterTemplates::BankForm m_bankForm = LetterTemplates::BankForm::Standard;
    bool m_switching = false;
    bool m_editedOutput = false;
    // Whom the letters on the tab "信件内容" go to, from their last run;
    // m_lettersMade is false when that run stopped on an error.
    std::vector<LetterRun::Letter> m_letters;
    bool m_lettersMade = false;
    QString m_splitFolder; // the folder chosen last
};
