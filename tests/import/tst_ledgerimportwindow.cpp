// The import window (导入) in the running program, driven as a user drives
// it: opened from the 基本信息 menu and from the input windows, the file
// chosen through the file dialog, columns changed with the keyboard, 试导入
// and 导入 pressed by their keys, the questions answered by script; what
// reached the file is read back through a connection of its own. The walk
// from a GB18030 CSV to ticked and numbered balances and their letters ends
// with the letters made from the file.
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
#include "RecordGridFixture.h"
#include "ScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTimer>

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
            // The preview: three rows (the total left out), the balance split
            // by its direction, the amount that is none marked and skipped.
            const QTableWidget *p = d->grdPreview;
            QCOMPARE(columnTexts(p, 0), (QStringList{"3", "4", "5"}));
            QStringList headers;
            for (int c = 0; c < p->columnCount(); ++c)
                headers << p->horizontalHeaderItem(c)->text();
            QCOMPARE(headers, (QStringList{"行", "问题", "名称", "地址", "邮编", "联系人", "应收", "应付", "余额", "借贷方向", "备注"}));
            QCOMPARE(columnTexts(p, 6), (QStringList{"12,345.60", "", ""}));
            QCOMPARE(columnTexts(p, 7), (QStringList{"", "800.00", ""}));
            QCOMPARE(p->item(2, 8)->text(), QStringLiteral("待核实"));
            QCOMPARE(p->item(2, 8)->toolTip(), QStringLiteral("余额“待核实”不是数字"));
            QCOMPARE(columnTexts(p, 1), (QStringList{"", "", "跳过：余额“待核实”不是数字"}));
            QVERIFY(d->lblSummary->text().startsWith("共 3 行：可导入 2 行，跳过 1 行（红色）；0 行导入后请核对（黄色）。"));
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
                "试导入，帐套未改动：新增 2 行（新往来户 2 个），更新 0 行，跳过 1 行。\n第 5 行 广州丙方科技有限公司：跳过，余额“待核实”不是数字"));
            QCOMPARE(onDisk("SELECT count(*) FROM Client"), QStringList{"0"});
            // Alt+I: the import.
            key(d, Qt::Key_I, Qt::AltModifier);
            QTRY_VERIFY(d->imported());
            QCOMPARE(guard.dialogs.lastText(), QStringLiteral("导入完成。新增 2 行（新往来户 2 个），更新 0 行，跳过 1 行。"));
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
    // same layout, whose columns moved.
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

        const QString second = writeGb18030(m_dir.filePath("bank2.csv"), "余额,开户行,卡号\r\n20,戊银行,6222-1\r\n");
        ran = false;
        onModal<LedgerImportDialog>([&](LedgerImportDialog *d) {
            ran = true;
            QVERIFY(d->loadFile(second));
            QCOMPARE(d->lblMapping->text(), QStringLiteral("沿用这个帐套上次导入时的对应，请核对。"));
            QCOMPARE(d->cboFields["account"]->currentText(), QStringLiteral("C 列 卡号"));
            QCOMPARE(d->cboFields["amount"]->currentText(), QStringLiteral("A 列 余额"));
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
};

TAVO_TEST_MAIN(TestLedgerImportWindow)
#include "tst_ledgerimportwindow.moc"
