// The import window (导入) in the running program, driven as a user drives
// it: opened from the 基本信息 menu and from the input windows, the file
// chosen through the file dialog, columns changed with the keyboard, 试导入
// and 导入 pressed by their keys, the questions answered by script; what
// reached the file is read back through a connection of its own. The walk
// from a GB18030 CSV to ticked and numbered balances and their letters ends
// with the letters made from the file. Switching what is imported rebuilds
// the mapping and proposes the sheet for the new kind; a two-row header is
// read as one caption per column, a field two columns could fill is left to
// the user, and the ledger's total row is checked against what was taken.
//
// With TAVO_TEST_PICTURES set to a folder, the walk leaves a picture of each
// step there.
#include "import/CsvReader.h"
#include "import/LedgerImportDialog.h"
#include "data/frmWLInput.h"
#include "data/frmBankSavingInput.h"
#include "import/LedgerFields.h"
#include "grid/Sheet.h"
#include "letters/frmWLPrint.h"
#include "ModalSteps.h"
#include "../data/RecordGridFixture.h"
#include "ScriptedDialogs.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringEncoder>
#include <QRegularExpression>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTimer>

#include <xlsxwriter.h>

using namespace GridUser;

using ModalSteps::key;
using ModalSteps::onModal;

namespace {

void picture(QWidget *w, const QString &name)
{
    const QString folder = qEnvironmentVariable("TAVO_TEST_PICTURES");
    if (folder.isEmpty() || !w)
        return;
    QApplication::processEvents();
    w->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The ledger as Chinese Excel saves it: GB18030, a title row, CRLF, a quoted
// amount, a row with an amount that is not one, and a total.
const QString Ledger = QStringLiteral("应收账款明细表（2025年12月31日）\r\n"
                                      "客户名称,地址,邮政编码,联系人,期末余额,方向,说明\r\n"
                                      "上海甲方贸易有限公司,上海市浦东新区张江路1号,201203,王经理,\"12,345.60\",借,货款\r\n"
                                      "北京乙方实业有限公司,北京市海淀区中关村大街2号,100080,李会计,800,贷,预收款\r\n"
                                      "广州丙方科技有限公司,广州市天河区体育西路3号,510620,赵出纳,待核实,借,\r\n"
                                      "合计,,,,\"11,545.60\",借,\r\n");

QString writeGb18030(const QString &path, const QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    QStringEncoder gb("GB18030");
    f.write(gb.encode(text));
    return path;
}

QStringList columnTexts(const QTableWidget *t, int column)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << (t->item(r, column) ? t->item(r, column)->text() : QString());
    return out;
}

QStringList headerTexts(const QTableWidget *t)
{
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c)
        out << (t->horizontalHeaderItem(c) ? t->horizontalHeaderItem(c)->text() : QString());
    return out;
}

QStringList itemTexts(const QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Chooses an item of a combo box with the mouse: a click opens its list, a
// click on the item chooses it and closes the list.
void clickItem(QComboBox *combo, const QString &text)
{
    const int row = combo->findText(text);
    QVERIFY2(row >= 0, qPrintable(text));
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView *view = combo->view();
    QTRY_VERIFY(view->isVisible());
    const QRect r = view->visualRect(view->model()->index(row, combo->modelColumn()));
    QVERIFY(view->viewport()->rect().contains(r.center()));
    // The list takes no release for a moment after it opened (the release of
    // the click that opened it); the hand moves onto the item first.
    QTest::mouseMove(view->viewport(), r.center());
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(combo->currentText(), text);
}

// The kinds in the order 导入内容 lists them.
const QList<ImportKind> Kinds{ImportKind::Receivable, ImportKind::Deposits, ImportKind::Loans};

// 导入内容 changed as a user does: Alt+K, then Down or Up to the kind; or a
// click on the box and one on the kind in its list.
void chooseKind(LedgerImportDialog *d, ImportKind kind, bool mouse)
{
    if (mouse) {
        clickItem(d->cboKind, ImportKinds::caption(kind));
        return;
    }
    key(d, Qt::Key_K, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), d->cboKind);
    const int steps = int(Kinds.indexOf(kind)) - d->cboKind->currentIndex();
    for (int i = 0; i < std::abs(steps); ++i)
        key(d, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(d->cboKind->currentText(), ImportKinds::caption(kind));
}

// The mapping form holds the kind's fields and nothing else: a box
// cbo_<key>, shown, with a label of the field's caption, for each field; no
// box or label of another kind is left behind.
void checkForm(LedgerImportDialog *d, ImportKind kind)
{
    QStringList wantedBoxes;
    QStringList wantedLabels;
    for (const ImportField &f : LedgerFields::forKind(kind)) {
        wantedBoxes << QStringLiteral("cbo_") + f.key;
        wantedLabels << (f.required ? f.caption + QStringLiteral(" *") : f.caption);
    }
    QStringList boxes;
    for (const QComboBox *c : d->findChildren<QComboBox *>(QRegularExpression(QStringLiteral("^cbo_")))) {
        boxes << c->objectName();
        QVERIFY2(c->isVisible(), qPrintable(c->objectName()));
        QCOMPARE(d->cboFields.value(c->objectName().mid(4)), c);
    }
    QStringList labels;
    for (const QLabel *l : d->findChildren<QLabel *>())
        if (l->buddy() && l->buddy()->objectName().startsWith(QLatin1String("cbo_")))
            labels << l->text();
    QCOMPARE(int(d->cboFields.size()), int(wantedBoxes.size()));
    boxes.sort();
    wantedBoxes.sort();
    labels.sort();
    wantedLabels.sort();
    QCOMPARE(boxes, wantedBoxes);
    QCOMPARE(labels, wantedLabels);
}

// One ledger every kind can take something from: counterparties for the
// balances, banks and accounts for deposits, with dates for loans.
const QString EveryKind = QStringLiteral("单位名称,开户行,账号,币种,余额,借款日,到期日\r\n"
                                         "庚贸易有限公司,戊银行,6222-1,人民币,100,2025-01-01,2026-01-01\r\n"
                                         "辛实业有限公司,己银行,6222-2,人民币,200,2025-02-01,2026-02-01\r\n");

// What that ledger brings in of each kind, as the account set keeps it.
struct KindOutcome
{
    const char *firstField; // the field the kind cannot do without
    const char *firstColumn; // its column as the box shows it
    QStringList preview;    // the preview's column headers
    const char *query;
    QStringList rows;
};

KindOutcome outcome(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Receivable:
        return {"name", "A 列 单位名称", {"行", "问题", "名称", "应收", "应付", "余额", "币种"},
                "SELECT ClientName, Money1, Moeny2 FROM ARAP WHERE ClientName GLOB '[庚辛]*' ORDER BY ARAPID",
                {"庚贸易有限公司|100|", "辛实业有限公司|200|"}};
    case ImportKind::Deposits:
        return {"bank", "B 列 开户行", {"行", "问题", "银行名称", "账号", "币种", "余额"},
                "SELECT BankName, BankAccount, CurrencyName, Money FROM BankSaving WHERE BankName GLOB '[戊己]*' ORDER BY SavingID",
                {"戊银行|6222-1|人民币|100", "己银行|6222-2|人民币|200"}};
    case ImportKind::Loans:
        break;
    }
    return {"bank", "B 列 开户行", {"行", "问题", "银行名称", "账号", "币种", "余额", "借款日", "到期日"},
            "SELECT BankName, BankAccount, CurrencyName, Money, StartDate, EndDate FROM BankLoan WHERE BankName GLOB '[戊己]*' ORDER BY LoanID",
            {"戊银行|6222-1|人民币|100|2025-01-01|2026-01-01", "己银行|6222-2|人民币|200|2025-02-01|2026-02-01"}};
}

// A workbook as clients send it: a cover sheet, then a sheet for each kind.
bool writeWorkbook(const QString &path)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return false;
    lxw_worksheet *cover = workbook_add_worksheet(wb, "封面");
    worksheet_write_string(cover, 0, 0, "2025年度函证资料", nullptr);
    worksheet_write_string(cover, 1, 0, "编制单位：测试被审计公司", nullptr);
    lxw_worksheet *balances = workbook_add_worksheet(wb, "往来余额");
    worksheet_write_string(balances, 0, 0, "客户名称", nullptr);
    worksheet_write_string(balances, 0, 1, "期末余额", nullptr);
    worksheet_write_string(balances, 1, 0, "壬商贸有限公司", nullptr);
    worksheet_write_number(balances, 1, 1, 50, nullptr);
    lxw_worksheet *deposits = workbook_add_worksheet(wb, "银行存款");
    worksheet_write_string(deposits, 0, 0, "开户行", nullptr);
    worksheet_write_string(deposits, 0, 1, "账号", nullptr);
    worksheet_write_string(deposits, 0, 2, "币种", nullptr);
    worksheet_write_string(deposits, 0, 3, "余额", nullptr);
    worksheet_write_string(deposits, 1, 0, "癸银行", nullptr);
    worksheet_write_string(deposits, 1, 1, "6222-9", nullptr);
    worksheet_write_string(deposits, 1, 2, "人民币", nullptr);
    worksheet_write_number(deposits, 1, 3, 70.5, nullptr);
    return workbook_close(wb) == LXW_NO_ERROR;
}

} // namespace

class TestLedgerImportWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordGridFixture> f;
    QTemporaryDir m_dir;

    QStringList onDisk(const QString &sql) const
    {
        Result<std::shared_ptr<Database>> db = Database::open(f->path, Database::OpenMode::ReadOnly);
        return db ? AccountSetFixture::rows(**db, sql) : QStringList{db.errorText()};
    }

    // Opens the import window as the program does (基本信息 → 导入明细表, or
    // an input window's 导入 for its kind) and runs steps in it; false when
    // it never showed.
    bool inImportWindow(ImportKind kind, std::function<void(LedgerImportDialog *)> steps)
    {
        bool ran = false;
        onModal<LedgerImportDialog>(std::move(steps), &ran);
        f->app->ImportLedger(ImportKinds::key(kind));
        return ran;
    }

private slots:
    void cleanup() { f.reset(); }

    void walkFromAGb18030CsvToTickedNumberedBalancesAndLetters()
    {
        QVERIFY(CsvReader::canDecodeGb18030());
        f = std::make_unique<RecordGridFixture>();
        QVERIFY(f->start({"engagement"}));
        // A new engagement: the base information and nothing else yet.
        QVERIFY(gDatabase->execute("DELETE FROM Client"));
        f->main()->resize(1200, 850);
        ScriptedDialogsGuard guard;
        const QString csv = writeGb18030(m_dir.filePath("应收明细.csv"), Ledger);
        guard.dialogs.openAnswers << csv;

        BarTool *tool = f->main()->AB()->band(QStringLiteral("PopBaseInf"))->tool(QStringLiteral("toolImport"));
        QVERIFY(tool);
        QCOMPARE(tool->caption(), QStringLiteral("导入明细表(&I)..."));
        bool ran = false;
        onModal<LedgerImportDialog>([&](LedgerImportDialog *d) {
            ran = true;
            QCOMPARE(d->windowTitle(), QStringLiteral("导入明细表"));
            QCOMPARE(d->cboKind->currentText(), QStringLiteral("往来余额"));
            // Alt+B: the file dialog, answered with the CSV.
            key(d, Qt::Key_B, Qt::AltModifier);
            // The button answers a key as a click does, a moment later.
            QTRY_COMPARE(guard.dialogs.fileRequests.size(), 1);
            QVERIFY(guard.dialogs.fileRequests[0].filter.startsWith("表格文件 (*.xlsx *.xlsm *.xls *.csv *.txt)"));
            QCOMPARE(d->txtFile->text(), QDir::toNativeSeparators(csv));
            // The header row under the title, the columns by their header texts.
            QCOMPARE(d->spnHeaderRow->value(), 2);
            QCOMPARE(d->cboFields["name"]->currentText(), QStringLiteral("A 列 客户名称"));
            QCOMPARE(d->cboFields["balance"]->currentText(), QStringLiteral("E 列 期末余额"));
            QCOMPARE(d->cboFields["direction"]->currentText(), QStringLiteral("F 列 方向"));
            QCOMPARE(d->cboFields["note"]->currentText(), QStringLiteral("G 列 说明"));
            QCOMPARE(d->lblMapping->text(), QStringLiteral("按表头文字推测的对应，请核对；带 * 的必须选。"));
            // The preview: three rows and the total, the balance split by its
            // direction, the amount that is none marked and skipped, the
            // total kept to check the rows against.
            const QTableWidget *p = d->grdPreview;
            QCOMPARE(columnTexts(p, 0), (QStringList{"3", "4", "5", "6"}));
            QStringList headers;
            for (int c = 0; c < p->columnCount(); ++c)
                headers << p->horizontalHeaderItem(c)->text();
            QCOMPARE(headers, (QStringList{"行", "问题", "名称", "地址", "邮编", "联系人", "应收", "应付", "余额", "借贷方向", "备注"}));
            QCOMPARE(columnTexts(p, 6), (QStringList{"12,345.60", "", "", "11,545.60"}));
            QCOMPARE(columnTexts(p, 7), (QStringList{"", "800.00", "", ""}));
            QCOMPARE(p->item(2, 8)->text(), QStringLiteral("待核实"));
            QCOMPARE(p->item(2, 8)->toolTip(), QStringLiteral("余额“待核实”不是金额"));
            QCOMPARE(columnTexts(p, 1), (QStringList{"", "", "跳过：余额“待核实”不是金额", "跳过：合计行，用于核对合计"}));
            QCOMPARE(d->lblSummary->text(), QStringLiteral("共 4 行：可导入 2 行，跳过 1 行（红色）；0 行导入后请核对（黄色）。"
                                                           "合计、小计和上级科目 1 行不导入（灰色）。"));
            QVERIFY(!d->lblReconciliation->isVisible());
            picture(d, "1-import-window");

            // The note is not wanted: its box, reached with the keyboard, set
            // to （不导入）.
            QComboBox *note = d->cboFields["note"];
            note->setFocus();
            QTest::keyClick(note, Qt::Key_Home);
            QCOMPARE(note->currentText(), QStringLiteral("（不导入）"));

            // Alt+T: the try writes nothing.
            key(d, Qt::Key_T, Qt::AltModifier);
            QTRY_VERIFY(!d->txtReport->toPlainText().isEmpty());
            QVERIFY(d->txtReport->toPlainText().startsWith(
                "试导入，帐套未改动：新增 2 行（新往来户 2 个），更新 0 行，跳过 2 行。\n导入合计与表内合计（第 6 行）相符。\n"
                "第 5 行 广州丙方科技有限公司：跳过，余额“待核实”不是金额\n第 6 行 合计：跳过，合计行，用于核对合计"));
            // The rows taken add up to the ledger's total: said above the report.
            QVERIFY(d->lblReconciliation->isVisible());
            QCOMPARE(d->lblReconciliation->text(), QStringLiteral("导入合计与表内合计（第 6 行）相符。"));
            QCOMPARE(onDisk("SELECT count(*) FROM Client"), QStringList{"0"});
            // Alt+I: the import.
            key(d, Qt::Key_I, Qt::AltModifier);
            QTRY_VERIFY(d->imported());
            QCOMPARE(guard.dialogs.lastText(), QStringLiteral("导入完成。新增 2 行（新往来户 2 个），更新 0 行，跳过 2 行。"));
            picture(d, "2-import-report");
        });
        tool->action()->trigger();
        QVERIFY(ran);

        QCOMPARE(onDisk("SELECT ClientName, Address, Zip, Receiptor, Type FROM Client ORDER BY ClientID"),
                 (QStringList{"上海甲方贸易有限公司|上海市浦东新区张江路1号|201203|王经理|0",
                              "北京乙方实业有限公司|北京市海淀区中关村大街2号|100080|李会计|0"}));
        QCOMPARE(onDisk("SELECT selected, \"No\", ClientName, Money1, Moeny2, Note FROM ARAP ORDER BY ARAPID"),
                 (QStringList{"0||上海甲方贸易有限公司|12345.6||", "0||北京乙方实业有限公司||800|"}));

        // The balances window shows them; 选择 → 全部选择, 编号, 保存.
        auto *w = f->window<frmWLInput>();
        QVERIFY(w);
        QCOMPARE(w->spdData->sheet().cellText(frmWLInput::ColClientName, 1), QStringLiteral("上海甲方贸易有限公司"));
        f->main()->dispatchTool(QStringLiteral("toolSelectCheck"));
        QTest::mouseClick(w->cmdNumber, Qt::LeftButton);
        saveWithToolBar(f->main());
        QVERIFY(!w->Modified);
        picture(f->main(), "3-balances-ticked-numbered");
        QCOMPARE(onDisk("SELECT selected, \"No\", ClientName FROM ARAP ORDER BY ARAPID"),
                 (QStringList{"1|0001|上海甲方贸易有限公司", "1|0002|北京乙方实业有限公司"}));

        // The next step's letter window makes their letters from the file.
        f->app->Application::WLPrintLetter();
        auto *letters = f->window<frmWLPrint>();
        QVERIFY(letters);
        letters->selectTab(LetterWindow::LetterContentTab);
        picture(f->main(), "4-letters");
        const Sheet &sheet = letters->letterSheet();
        QStringList texts;
        for (int r = 1; r <= sheet.rowCount(); ++r)
            for (int c = 1; c <= sheet.columnCount(); ++c)
                if (!sheet.isRowHidden(r) && !sheet.cellText(c, r).isEmpty())
                    texts << sheet.cellText(c, r);
        const QString all = texts.join(u'\n');
        for (const char *expected : {"编号：0001", "上海甲方贸易有限公司", "12,345.60", "编号：0002", "北京乙方实业有限公司", "800.00"})
            QVERIFY2(all.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(all.indexOf("上海甲方贸易有限公司") < all.indexOf("北京乙方实业有限公司"));
        QVERIFY(!all.contains("广州丙方科技有限公司"));
    }

    // Typed changes in an open input window are never lost to an import: the
    // window asks before the import writes; Cancel keeps the changes and
    // stops the import, Yes saves them and the import goes on.
    void unsavedChangesAreAskedForBeforeTheImportWrites()
    {
        f = std::make_unique<RecordGridFixture>();
        QVERIFY(f->start({"balances"}));
        ScriptedDialogsGuard guard;
        f->app->SetCustomerData();
        auto *w = f->window<frmWLInput>();
        QVERIFY(w);
        const int row = rowOf(w->spdData->sheet(), frmWLInput::ColClientName, "Alpha Ltd");
        QVERIFY(row > 0);
        QVERIFY(type(w->spdData, frmWLInput::ColNote, row, "typed"));
        QVERIFY(w->Modified);
        const QString csv = writeGb18030(m_dir.filePath("more.csv"), "名称,应收\r\nAlpha Ltd,321\r\n新客户,5\r\n");

        // The window's own 导入 button opens the import for balances.
        guard.dialogs.openAnswers << csv;
        guard.dialogs.answers << QMessageBox::Cancel << QMessageBox::Yes;
        bool ran = false;
        onModal<LedgerImportDialog>([&](LedgerImportDialog *d) {
            ran = true;
            QCOMPARE(d->kind(), ImportKind::Receivable);
            QVERIFY(d->loadFile(csv));
            key(d, Qt::Key_I, Qt::AltModifier);
            QTRY_COMPARE(guard.dialogs.shown.size(), 1);
            QCOMPARE(guard.dialogs.shown[0].text, w->saveQuestion());
            QVERIFY(!d->imported());
            QCOMPARE(f->rows("SELECT count(*) FROM Client"), QStringList{"4"});
            QVERIFY(w->Modified);

            key(d, Qt::Key_I, Qt::AltModifier);
            QTRY_VERIFY(d->imported());
        });
        QTest::mouseClick(w->cmdImport, Qt::LeftButton);
        QTRY_VERIFY(ran);
        QCOMPARE(onDisk("SELECT ClientName, Money1, Note FROM ARAP WHERE ClientID IN (1, 5) ORDER BY ClientID"),
                 (QStringList{"Alpha Ltd|321|typed", "新客户|5|"}));
        // The balances window is open again on the result.
        QVERIFY(f->window<frmWLInput>());
        QVERIFY(!f->window<frmWLInput>()->Modified);
    }

    // The deposit window's button imports deposits; the mapping the user
    // changed is kept in the account set and used for the next ledger of the
    // same layout, whose columns moved. A ledger without one of the kept
    // columns is proposed afresh, and the mapping box says why.
    void depositsAndTheKeptMapping()
    {
        f = std::make_unique<RecordGridFixture>();
        QVERIFY(f->start({"banks"}));
        ScriptedDialogsGuard guard;
        f->app->SetBankInputSaving();
        auto *w = f->window<frmBankSavingInput>();
        QVERIFY(w);
        QVERIFY(w->cmdImport);
        const QString first = writeGb18030(m_dir.filePath("bank1.csv"), "开户行,卡号,币种,余额\r\n戊银行,6222-1,人民币,10\r\n");
        bool ran = false;
        onModal<LedgerImportDialog>([&](LedgerImportDialog *d) {
            ran = true;
            QCOMPARE(d->cboKind->currentText(), QStringLiteral("银行存款"));
            QVERIFY(d->loadFile(first));
            QCOMPARE(d->cboFields["account"]->currentText(), QStringLiteral("（不导入）"));
            // 卡号 is the account: chosen in its box with the keyboard.
            QComboBox *account = d->cboFields["account"];
            account->setFocus();
            QTest::keyClick(account, Qt::Key_Down);
            QTest::keyClick(account, Qt::Key_Down);
            QCOMPARE(account->currentText(), QStringLiteral("B 列 卡号"));
            QCOMPARE(d->grdPreview->item(0, 1)->text(), QString());
            key(d, Qt::Key_I, Qt::AltModifier);
            QTRY_VERIFY(d->imported());
        });
        QTest::mouseClick(w->cmdImport, Qt::LeftButton);
        QTRY_VERIFY(ran);
        QCOMPARE(onDisk("SELECT BankName, BankAccount, CurrencyName, Money FROM BankSaving WHERE BankName = '戊银行'"),
                 QStringList{"戊银行|6222-1|人民币|10"});

        const QString second = writeGb18030(m_dir.filePath("bank2.csv"), "余额,币种,开户行,卡号\r\n20,人民币,戊银行,6222-1\r\n");
        const QString third = writeGb18030(m_dir.filePath("bank3.csv"), "余额,开户行,卡号\r\n20,戊银行,6222-1\r\n");
        ran = false;
        onModal<LedgerImportDialog>([&](LedgerImportDialog *d) {
            ran = true;
            QVERIFY(d->loadFile(second));
            QCOMPARE(d->lblMapping->text(), QStringLiteral("沿用这个帐套上次导入时的对应，请核对。"));
            QCOMPARE(d->cboFields["account"]->currentText(), QStringLiteral("D 列 卡号"));
            QCOMPARE(d->cboFields["amount"]->currentText(), QStringLiteral("A 列 余额"));
            QVERIFY(d->loadFile(third));
            QCOMPARE(d->lblMapping->text(), QStringLiteral("按表头文字推测的对应，请核对；带 * 的必须选。\n"
                                                           "上次导入的列对应不适用于这个文件（找不到：币种），已按表头重新推测。"));
            QCOMPARE(d->cboFields["account"]->currentText(), QStringLiteral("（不导入）"));
            QCOMPARE(d->cboFields["bank"]->currentText(), QStringLiteral("B 列 开户行"));
        });
        f->app->ImportLedger("deposits");
        QVERIFY(ran);
    }

    // A file that is no ledger is refused with the reader's message and the
    // window keeps what it showed; an account set opened read-only may be
    // tried but not imported into.
    void refusals()
    {
        f = std::make_unique<RecordGridFixture>();
        QVERIFY(f->start({"balances"}));
        ScriptedDialogsGuard guard;
        QFile bad(m_dir.filePath("bad.xlsx"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("PK\x03\x04 this is no workbook");
        bad.close();
        const QString good = writeGb18030(m_dir.filePath("good.csv"), "名称,应收\r\nAlpha Ltd,1\r\n");
        bool ran = false;
        onModal<LedgerImportDialog>([&](LedgerImportDialog *d) {
            ran = true;
            QVERIFY(!d->cmdImport->isEnabled());
            QVERIFY(d->loadFile(good));
            QVERIFY(d->cmdImport->isEnabled());
            QVERIFY(!d->loadFile(bad.fileName()));
            QVERIFY(!guard.dialogs.lastText().isEmpty());
            QCOMPARE(d->txtFile->text(), QDir::toNativeSeparators(good));
            QCOMPARE(d->previewRows().size(), size_t(1));
        });
        f->app->ImportLedger("receivable");
        QVERIFY(ran);

        // Read-only: the program says so and opens nothing.
        gDatabase = *Database::open(f->path, Database::OpenMode::ReadOnly);
        guard.dialogs.shown.clear();
        f->app->ImportLedger("receivable");
        QCOMPARE(guard.dialogs.lastText(), QStringLiteral("帐套以只读方式打开，不能导入。"));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // 导入内容 changed with the keys (Alt+K, then Down or Up, passing through
    // the kinds between) or with the mouse, from every kind to every other
    // and back, with a ledger loaded or none yet, each time after a box of
    // the mapping was changed: the form is made anew for the kind (its boxes
    // and labels, nothing of the kind before), the preview follows, and the
    // window then imports the kind chosen last.
    void switchingTheKind_data()
    {
        QTest::addColumn<bool>("mouse");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QList<int>>("kinds"); // into Kinds; the window opens with the first
        QTest::newRow("keys, ledger loaded") << false << true << QList<int>{0, 1, 2, 1, 0, 2, 0};
        QTest::newRow("keys, no ledger yet") << false << false << QList<int>{0, 1, 2, 0, 2, 1};
        QTest::newRow("mouse, ledger loaded") << true << true << QList<int>{0, 1, 2, 1, 0, 2, 0};
        QTest::newRow("mouse, no ledger yet") << true << false << QList<int>{1, 0, 2, 1, 2};
        QTest::newRow("keys, opened for loans") << false << true << QList<int>{2, 0, 1, 2};
    }

    void switchingTheKind()
    {
        QFETCH(bool, mouse);
        QFETCH(bool, withFile);
        QFETCH(QList<int>, kinds);
        f = std::make_unique<RecordGridFixture>();
        QVERIFY(f->start({"engagement"}));
        ScriptedDialogsGuard guard;
        const QString csv = writeGb18030(m_dir.filePath("every.csv"), EveryKind);
        const ImportKind last = Kinds[kinds.back()];
        QVERIFY(inImportWindow(Kinds[kinds.front()], [&](LedgerImportDialog *d) {
            if (withFile)
                QVERIFY(d->loadFile(csv));
            for (int i = 0; i < kinds.size(); ++i) {
                const ImportKind kind = Kinds[kinds[i]];
                if (i > 0) {
                    // The note (every kind has one) set to the last column first.
                    QComboBox *note = d->cboFields.value("note");
                    QVERIFY(note);
                    const QString lastColumn = note->itemText(note->count() - 1);
                    if (mouse) {
                        clickItem(note, lastColumn);
                    } else {
                        note->setFocus();
                        key(d, Qt::Key_End);
                    }
                    QCOMPARE(note->currentText(), lastColumn);
                    chooseKind(d, kind, mouse);
                    if (QTest::currentTestFailed())
                        return;
                }
                QCOMPARE(d->kind(), kind);
                checkForm(d, kind);
                if (QTest::currentTestFailed())
                    return;
                const KindOutcome o = outcome(kind);
                if (withFile) {
                    QCOMPARE(d->cboFields.value(o.firstField)->currentText(), QString::fromUtf8(o.firstColumn));
                    QCOMPARE(headerTexts(d->grdPreview), o.preview);
                    QCOMPARE(columnTexts(d->grdPreview, 0), (QStringList{"2", "3"}));
                } else {
                    QCOMPARE(itemTexts(d->cboFields.value(o.firstField)), QStringList{"（不导入）"});
                    QCOMPARE(headerTexts(d->grdPreview), (QStringList{"行", "问题"}));
                    QCOMPARE(d->grdPreview->rowCount(), 0);
                    QCOMPARE(d->lblSummary->text(), QStringLiteral("还没有选择文件。"));
                }
            }
            if (!withFile) {
                guard.dialogs.openAnswers << csv;
                key(d, Qt::Key_B, Qt::AltModifier);
                QTRY_COMPARE(d->txtFile->text(), QDir::toNativeSeparators(csv));
                checkForm(d, last);
                QCOMPARE(headerTexts(d->grdPreview), outcome(last).preview);
            }
            key(d, Qt::Key_I, Qt::AltModifier);
            QTRY_VERIFY(d->imported());
        }));
        QCOMPARE(onDisk(QString::fromUtf8(outcome(last).query)), outcome(last).rows);
    }

    // A workbook with a cover and a sheet for each kind: the sheet shown is
    // the kind's, when the workbook is loaded and when the kind changes. A
    // sheet chosen by hand holds until the kind changes again, which
    // proposes the new kind's sheet over it.
    void theSheetFollowsTheKind()
    {
        f = std::make_unique<RecordGridFixture>();
        QVERIFY(f->start({"engagement"}));
        ScriptedDialogsGuard guard;
        const QString xlsx = m_dir.filePath("资料.xlsx");
        QVERIFY(writeWorkbook(xlsx));
        guard.dialogs.openAnswers << xlsx;
        QVERIFY(inImportWindow(ImportKind::Receivable, [&](LedgerImportDialog *d) {
            key(d, Qt::Key_B, Qt::AltModifier);
            QTRY_COMPARE(d->txtFile->text(), QDir::toNativeSeparators(xlsx));
            QCOMPARE(itemTexts(d->cboSheet), (QStringList{"封面", "往来余额", "银行存款"}));
            QCOMPARE(d->cboSheet->currentText(), QStringLiteral("往来余额"));
            QCOMPARE(d->cboFields["name"]->currentText(), QStringLiteral("A 列 客户名称"));
            QCOMPARE(columnTexts(d->grdPreview, 2), QStringList{"壬商贸有限公司"});

            chooseKind(d, ImportKind::Deposits, false);
            QCOMPARE(d->cboSheet->currentText(), QStringLiteral("银行存款"));
            QCOMPARE(d->cboFields["bank"]->currentText(), QStringLiteral("A 列 开户行"));
            QCOMPARE(d->cboFields["amount"]->currentText(), QStringLiteral("D 列 余额"));
            QCOMPARE(columnTexts(d->grdPreview, 2), QStringList{"癸银行"});

            // The balances sheet chosen by hand stays while the kind does.
            clickItem(d->cboSheet, QStringLiteral("往来余额"));
            QCOMPARE(d->kind(), ImportKind::Deposits);
            QCOMPARE(d->cboFields["bank"]->currentText(), QStringLiteral("（不导入）"));
            // Loans have no sheet of their own: the one whose header names
            // banks and amounts.
            chooseKind(d, ImportKind::Loans, true);
            QCOMPARE(d->cboSheet->currentText(), QStringLiteral("银行存款"));
            chooseKind(d, ImportKind::Receivable, false);
            QCOMPARE(d->cboSheet->currentText(), QStringLiteral("往来余额"));
            chooseKind(d, ImportKind::Deposits, true);
            QCOMPARE(d->cboSheet->currentText(), QStringLiteral("银行存款"));

            key(d, Qt::Key_I, Qt::AltModifier);
            QTRY_VERIFY(d->imported());
        }));
        QCOMPARE(onDisk("SELECT BankName, BankAccount, CurrencyName, Money FROM BankSaving WHERE BankName = '癸银行'"),
                 QStringList{"癸银行|6222-9|人民币|70.5"});
        QCOMPARE(onDisk("SELECT count(*) FROM ARAP WHERE ClientName = '壬商贸有限公司'"), QStringList{"0"});
    }

    // A two-row header: each column is named by both rows, so 期初 and 期末
    // are told apart in every list; a caption too long for the list is cut
    // in the middle, both ends kept, and read whole in its tip. 应收 could be
    // either of two closing debit columns: the window says so in red and
    // imports nothing until the user picks one.
    void combinedCaptionsAndAColumnToChoose()
    {
        f = std::make_unique<RecordGridFixture>();
        QVERIFY(f->start({"engagement"}));
        ScriptedDialogsGuard guard;
        const QString address = QStringLiteral("联系地址（注册地址与实际经营地址不一致时请填写实际经营地址）");
        const QString csv = writeGb18030(m_dir.filePath("两行表头.csv"),
                                         "应收账款余额表\r\n"
                                         "客户名称,,期初余额,,期末余额,,\r\n"
                                         "," + address + ",借方,贷方,借方（原币）,借方（本位币）,贷方\r\n"
                                         "庚贸易有限公司,上海,1,0,10,70,0\r\n"
                                         "辛实业有限公司,北京,0,2,0,0,30\r\n");
        QVERIFY(inImportWindow(ImportKind::Receivable, [&](LedgerImportDialog *d) {
            QVERIFY(d->loadFile(csv));
            QCOMPARE(d->spnHeaderRow->value(), 3);
            QCOMPARE(d->lblMapping->text(), QStringLiteral("按表头文字推测的对应，请核对；带 * 的必须选。\n"
                                                           "期初数和本期发生额不是余额，未导入：C 列 期初余额·借方、D 列 期初余额·贷方。"));
            const QStringList columns{"（不导入）",
                                      "A 列 客户名称",
                                      "B 列 " + address,
                                      "C 列 期初余额·借方",
                                      "D 列 期初余额·贷方",
                                      "E 列 期末余额·借方（原币）",
                                      "F 列 期末余额·借方（本位币）",
                                      "G 列 期末余额·贷方"};
            for (QComboBox *combo : std::as_const(d->cboFields)) {
                QCOMPARE(combo->count(), int(columns.size()));
                for (int i = 0; i < combo->count(); ++i) {
                    if (i == 2)
                        continue;
                    QCOMPARE(combo->itemText(i), columns[i]);
                    if (i > 0)
                        QCOMPARE(combo->itemData(i, Qt::ToolTipRole).toString(), columns[i]);
                }
                const QString cut = combo->itemText(2);
                QVERIFY2(cut.startsWith("B 列 联系地址") && cut.endsWith("实际经营地址）") && cut.contains(u'…'), qPrintable(cut));
                QVERIFY(cut.size() < columns[2].size());
                QCOMPARE(combo->itemData(2, Qt::ToolTipRole).toString(), columns[2]);
            }
            QComboBox *receivable = d->cboFields["receivable"];
            QCOMPARE(d->cboFields["name"]->currentText(), columns[1]);
            QCOMPARE(d->cboFields["address"]->currentIndex(), 2);
            QCOMPARE(d->cboFields["address"]->toolTip(), columns[2]);
            QCOMPARE(d->cboFields["payable"]->currentText(), columns[7]);
            QCOMPARE(d->cboFields["payable"]->toolTip(), columns[7]);
            QCOMPARE(receivable->currentText(), columns[0]);

            // Each box is wide enough to read the column it shows.
            for (QComboBox *combo : std::as_const(d->cboFields)) {
                QStyleOptionComboBox opt;
                opt.initFrom(combo);
                const QRect text = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
                QVERIFY2(text.width() >= combo->fontMetrics().horizontalAdvance(combo->currentText()),
                         qPrintable(combo->objectName() + u' ' + combo->currentText()));
            }

            QVERIFY(d->lblChoices->isVisible());
            QCOMPARE(d->lblChoices->text(),
                     QStringLiteral("“应收”有多列可选：E 列 期末余额·借方（原币）、F 列 期末余额·借方（本位币），请选择。"));
            const QColor alarm = d->lblChoices->palette().color(QPalette::WindowText);
            QVERIFY(alarm.red() > 150 && alarm.green() < 80 && alarm.blue() < 80);
            picture(d, "5-two-row-header");

            // 试导入 and 导入 are refused with a message, and nothing is written.
            for (Qt::Key k : {Qt::Key_T, Qt::Key_I}) {
                guard.dialogs.shown.clear();
                key(d, k, Qt::AltModifier);
                QTRY_COMPARE(guard.dialogs.shown.size(), 1);
                QVERIFY(guard.dialogs.lastText().contains(d->lblChoices->text()));
                QCOMPARE(QApplication::focusWidget(), receivable);
                QVERIFY(d->txtReport->toPlainText().isEmpty());
                QVERIFY(!d->imported());
            }
            QCOMPARE(onDisk("SELECT count(*) FROM Client WHERE ClientName GLOB '[庚辛]*'"), QStringList{"0"});

            // The header taken one row higher (Alt+H, Down) reads that row
            // alone, with no choice to make; back on the lower row, the
            // choice is asked again.
            const QString choiceText = d->lblChoices->text();
            key(d, Qt::Key_H, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), d->spnHeaderRow);
            key(d, Qt::Key_Down);
            QCOMPARE(d->spnHeaderRow->value(), 2);
            QCOMPARE(receivable->itemText(3), QStringLiteral("C 列 期初余额"));
            QVERIFY(!d->lblChoices->isVisible());
            key(d, Qt::Key_Up);
            QCOMPARE(d->spnHeaderRow->value(), 3);
            QCOMPARE(receivable->itemText(3), columns[3]);
            QVERIFY(d->lblChoices->isVisible());
            QCOMPARE(d->lblChoices->text(), choiceText);

            // The user picks the column in yuan.
            clickItem(receivable, columns[6]);
            QVERIFY(!d->lblChoices->isVisible());
            QCOMPARE(receivable->toolTip(), columns[6]);
            guard.dialogs.shown.clear();
            key(d, Qt::Key_I, Qt::AltModifier);
            QTRY_VERIFY(d->imported());
        }));
        QCOMPARE(onDisk("SELECT ClientName, Money1, Moeny2 FROM ARAP WHERE ClientName GLOB '[庚辛]*' ORDER BY ARAPID"),
                 (QStringList{"庚贸易有限公司|70|0", "辛实业有限公司|0|30"}));
        QCOMPARE(onDisk("SELECT Address FROM Client WHERE ClientName GLOB '[庚辛]*' ORDER BY ClientID"),
                 (QStringList{"上海", "北京"}));
    }

    // The ledger's total row against what the rows taken add up to, in a
    // line of its own above the report, after 试导入 and after 导入: in the
    // window's colour when they agree (or there is no total row), each
    // column that differs in red.
    void theTotalRowIsCheckedAgainstTheRowsTaken_data()
    {
        QTest::addColumn<QString>("totalRow");
        QTest::addColumn<QString>("reconciliation");
        QTest::addColumn<bool>("alarm");
        QTest::newRow("agrees") << "合计,300.00\r\n" << "导入合计与表内合计（第 4 行）相符。" << false;
        QTest::newRow("differs") << "合计,350\r\n"
                                 << "导入合计与表内合计（第 4 行）不符，请核对跳过的行：\n"
                                    "B 列 期末余额：表内合计 350.00，导入合计 300.00，相差 -50.00"
                                 << true;
        QTest::newRow("no total row") << "" << "表内没有合计行，未核对合计。" << false;
    }

    void theTotalRowIsCheckedAgainstTheRowsTaken()
    {
        QFETCH(QString, totalRow);
        QFETCH(QString, reconciliation);
        QFETCH(bool, alarm);
        f = std::make_unique<RecordGridFixture>();
        QVERIFY(f->start({"engagement"}));
        ScriptedDialogsGuard guard;
        const QString csv = writeGb18030(m_dir.filePath("合计.csv"),
                                         "客户名称,期末余额\r\n庚贸易有限公司,100\r\n辛实业有限公司,200\r\n" + totalRow);
        QVERIFY(inImportWindow(ImportKind::Receivable, [&](LedgerImportDialog *d) {
            QVERIFY(d->loadFile(csv));
            QVERIFY(!d->lblReconciliation->isVisible());
            for (Qt::Key k : {Qt::Key_T, Qt::Key_I}) {
                d->txtReport->clear();
                key(d, k, Qt::AltModifier);
                QTRY_VERIFY(!d->txtReport->toPlainText().isEmpty());
                QVERIFY(d->lblReconciliation->isVisible());
                QCOMPARE(d->lblReconciliation->text(), reconciliation);
                const QColor c = d->lblReconciliation->palette().color(QPalette::WindowText);
                if (alarm)
                    QVERIFY(c.red() > 150 && c.green() < 80 && c.blue() < 80);
                else
                    QCOMPARE(c, d->palette().color(QPalette::WindowText));
                picture(d, QStringLiteral("6-totals-") + QTest::currentDataTag());
                // Above the report.
                QVERIFY(d->lblReconciliation->geometry().bottom() <= d->txtReport->geometry().top());
            }
            QVERIFY(d->imported());
            // The message at the end names totals that differ.
            QCOMPARE(guard.dialogs.lastText().contains(reconciliation), alarm);
            // Another ledger: the old reconciliation goes with the old report.
            QVERIFY(d->loadFile(csv));
            QVERIFY(!d->lblReconciliation->isVisible());
        }));
        QCOMPARE(onDisk("SELECT ClientName, Money1 FROM ARAP WHERE ClientName GLOB '[庚辛]*' ORDER BY ARAPID"),
                 (QStringList{"庚贸易有限公司|100", "辛实业有限公司|200"}));
    }
};

TAVO_TEST_MAIN(TestLedgerImportWindow)
#include "tst_ledgerimportwindow.moc"
