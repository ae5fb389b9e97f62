// The control sheet's button "第二次询证(&2)..." on the demo engagement, as the
// user meets it: Alt+2 on the sheet, the dialog filled with the keyboard,
// the letters written as one PDF or one file per letter, the sending in the
// grid, the figures above it and the reply table on disk; a selection that
// holds a letter already answered, and a cancel that changes nothing.
#include "../cli/CliTestSupport.h"
#include "../data/AccountSetFixture.h"
#include "../data/RecordGridFixture.h"
#include "replies/ControlSheetLayout.h"
#include "replies/ControlSummaryPanel.h"
#include "replies/SecondRequestDialog.h"
#include "replies/frmBankBack.h"
#include "replies/frmWLBack.h"
#include "ModalSteps.h"
#include "ScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace ControlSheetLayout;
using CliTestSupport::pdfPages;
using CliTestSupport::pdfText;
using ModalSteps::key;
using ModalSteps::onModal;

namespace {

const char SecondSent[] = "SELECT Kind, LetterNo, SecondDate, SecondMethod FROM Reply WHERE SecondDate IS NOT NULL "
                          "OR SecondMethod IS NOT NULL ORDER BY Kind, LetterNo";

} // namespace

class TestSecondRequestWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordGridFixture> f;

    ReplyControlWindow *open(LetterKind kind)
    {
        f->main()->dispatchTool(kind == LetterKind::Bank ? QStringLiteral("toolBankBack")
                                                         : QStringLiteral("toolWLHBack"));
        if (kind == LetterKind::Bank)
            return f->window<frmBankBack>();
        return f->window<frmWLBack>();
    }

    static QString statusOf(ReplyControlWindow *w, const QString &number)
    {
        const Sheet &s = w->spdData->sheet();
        const int row = GridUser::rowOf(s, ColNo, number);
        return row > 0 ? s.cellText(ColStatus, row) : QStringLiteral("no row %1").arg(number);
    }

private slots:
    void init()
    {
        f = std::make_unique<RecordGridFixture>();
        QVERIFY(f->start({"demo"}));
    }
    void cleanup() { f.reset(); }

    // Nothing selected: the letters sent and not answered (0007, 0008; 0006
    // has its alternative procedure), into one PDF; the way of sending typed
    // into the box; recorded and saved.
    void onePdfForTheLettersNotAnswered()
    {
        ReplyControlWindow *w = open(LetterKind::Counterparty);
        QVERIFY(w);
        QCOMPARE(w->cmdSecond->text(), QStringLiteral("第二次询证(&2)..."));
        QVERIFY(w->cmdSecond->isVisible());
        QTemporaryDir scratch;
        const QString pdf = scratch.filePath(QStringLiteral("第二次询证函.pdf"));
        ScriptedDialogsGuard guard;
        guard.dialogs.saveAnswers << pdf;

        bool ran = false;
        QDate date;
        onModal<SecondRequestDialog>(
            [&](SecondRequestDialog *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("第二次询证"));
                const QString intro = d->findChild<QLabel *>(QStringLiteral("lblIntro"))->text();
                QVERIFY2(intro.startsWith(QStringLiteral("将为 2 封已发函而未回函的往来询证函生成第二次询证函")), qPrintable(intro));
                QCOMPARE(d->dtpDate->date(), QDate::currentDate());
                QVERIFY(d->chkRecord->isChecked());
                // Alt+F to the way of sending, a way of one's own typed in.
                key(d, Qt::Key_F, Qt::AltModifier);
                QCOMPARE(QApplication::focusWidget(), d->cboMethod);
                QTest::keyClick(d->cboMethod, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(d->cboMethod, QStringLiteral("EMS"));
                QCOMPARE(d->cboMethod->currentText(), QStringLiteral("EMS"));
                date = d->dtpDate->date();
                key(d, Qt::Key_D, Qt::AltModifier); // 存成PDF文件
                QTRY_VERIFY(!d->isVisible());
            },
            &ran);
        w->activateWindow();
        w->spdData->setFocus();
        QTest::keyClick(w->spdData->tableView(), Qt::Key_2, Qt::AltModifier);
        QTRY_VERIFY(ran);
        QTRY_VERIFY(QFile::exists(pdf));
        QTRY_VERIFY(!w->Modified);

        QCOMPARE(guard.dialogs.fileRequests.size(), 1);
        QCOMPARE(pdfPages(pdf), 2);
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("编号：0007")) && text.contains(QStringLiteral("编号：0008")));
        QCOMPARE(text.count(QStringLiteral("第二次询证函")), 2);

        // The grid, the figures and the file on disk.
        QCOMPARE(statusOf(w, "0007"), QStringLiteral("已第二次询证"));
        QCOMPARE(statusOf(w, "0008"), QStringLiteral("已第二次询证"));
        QCOMPARE(statusOf(w, "0006"), QStringLiteral("未回函·已替代"));
        const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
        const Sheet &s = w->spdData->sheet();
        QCOMPARE(s.cellText(ColSecondDate, GridUser::rowOf(s, ColNo, "0007")), day);
        QCOMPARE(s.cellText(ColSecondMethod, GridUser::rowOf(s, ColNo, "0008")), QStringLiteral("EMS"));
        QCOMPARE(w->summaryPanel()->valueText(QStringLiteral("lblSecond")), QStringLiteral("2 封（已回函 0 封）"));
        QCOMPARE(AccountSetFixture::fileRows(f->path, QString::fromLatin1(SecondSent)), (QStringList{"0|0007|" + day + "|EMS", "0|0008|" + day + "|EMS"}));
    }

    // A selection of two bank letters, one answered: the dialog says which
    // is left out and why; one file per letter; the sending not recorded
    // when its box is cleared.
    void selectionIntoOneFilePerLetter()
    {
        ReplyControlWindow *w = open(LetterKind::Bank);
        QVERIFY(w);
        const Sheet &s = w->spdData->sheet();
        QVERIFY(w->spdData->setActiveCell(ColName, GridUser::rowOf(s, ColNo, "0001")));
        w->spdData->setFocus();
        QTest::keyClick(w->spdData->tableView(), Qt::Key_Down, Qt::ShiftModifier);
        QTemporaryDir scratch;
        const QString folder = scratch.filePath(QStringLiteral("第二次"));
        ScriptedDialogsGuard guard;
        guard.dialogs.folderAnswers << folder;

        bool ran = false;
        onModal<SecondRequestDialog>(
            [&](SecondRequestDialog *d) {
                const QString intro = d->findChild<QLabel *>(QStringLiteral("lblIntro"))->text();
                QVERIFY2(intro.startsWith(QStringLiteral("将为 1 封已发函而未回函的银行询证函")), qPrintable(intro));
                QVERIFY2(intro.contains(QStringLiteral("0001 示范银行示范市分行营业部：已回函")), qPrintable(intro));
                key(d, Qt::Key_R, Qt::AltModifier); // the record box, cleared (a moment later, as a click)
                QTRY_VERIFY(!d->chkRecord->isChecked());
                key(d, Qt::Key_M, Qt::AltModifier); // 每封一个PDF文件
                QTRY_VERIFY(!d->isVisible());
            },
            &ran);
        QTest::mouseClick(w->cmdSecond, Qt::LeftButton);
        QTRY_VERIFY(ran);
        QTRY_COMPARE(guard.dialogs.shown.size(), 1);
        QVERIFY2(guard.dialogs.lastText().startsWith(QStringLiteral("已写出 1 个PDF文件")), qPrintable(guard.dialogs.lastText()));
        const QString file = QDir(folder).filePath(QStringLiteral("0002_示范商业银行高新支行.pdf"));
        QVERIFY(QFile::exists(file));
        QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("清单.csv"))));
        QVERIFY(pdfText(file, 1).contains(QStringLiteral("第二次询证函")));
        QCOMPARE(statusOf(w, "0002"), QStringLiteral("已发函"));
        QVERIFY(!w->Modified);
        QCOMPARE(AccountSetFixture::fileRows(f->path, QString::fromLatin1(SecondSent)), QStringList());
    }

    // Escape in the dialog: nothing written, nothing recorded. And a sheet
    // where every letter is answered says so without a dialog.
    void cancelAndNothingToAsk()
    {
        ReplyControlWindow *w = open(LetterKind::Counterparty);
        QVERIFY(w);
        ScriptedDialogsGuard guard;
        bool ran = false;
        onModal<SecondRequestDialog>(
            [&](SecondRequestDialog *d) {
                key(d, Qt::Key_Escape);
                QTRY_VERIFY(!d->isVisible());
            },
            &ran);
        QTest::mouseClick(w->cmdSecond, Qt::LeftButton);
        QTRY_VERIFY(ran);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(guard.dialogs.fileRequests.isEmpty());
        QVERIFY(guard.dialogs.shown.isEmpty());
        QVERIFY(!w->Modified);
        QCOMPARE(AccountSetFixture::fileRows(f->path, QString::fromLatin1(SecondSent)), QStringList());

        // Every letter answered (typed into the sheet as the user does).
        Sheet &s = w->spdData->sheet();
        for (const char *no : {"0006", "0007", "0008"}) {
            const int row = GridUser::rowOf(s, ColNo, QString::fromLatin1(no));
            QVERIFY(w->spdData->setActiveCell(ColReplied, row));
            w->spdData->setFocus();
            QTest::keyClick(w->spdData->tableView(), Qt::Key_Space);
            QTRY_COMPARE(s.cellText(ColReplied, row), QStringLiteral("1"));
        }
        QTest::mouseClick(w->cmdSecond, Qt::LeftButton);
        QTRY_COMPARE(guard.dialogs.shown.size(), 1);
        QVERIFY2(guard.dialogs.lastText().startsWith(QStringLiteral("没有需要第二次询证的询证函")), qPrintable(guard.dialogs.lastText()));
        w->Modified = false;
    }
};

TAVO_TEST_MAIN(TestSecondRequestWindow)
#include "tst_secondrequestwindow.moc"
