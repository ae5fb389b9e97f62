// The base-information dialog on real account sets: what it proposes and
// loads, the four checks in their order, the one Project row it writes, and
// how the program opens it.
#include "../shell/ShellFixtures.h"
#include "AccountSetFixture.h"
#include "data/Database.h"
#include "data/frmBaseInfHZ.h"
#include "data/Recordset.h"
#include "replies/AccountSetSchema.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

// Each slot builds its own account set in a temporary directory and points the global gDatabase at
// it, so the dialog under test reads and writes that file; cleanup drops the global again between
// tests.
class TestBaseInf : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the account-set files so each openSet call in a run gets a fresh name: set1.cfz,
    // set2.cfz and so on.
    int m_counter = 0;
    // Remembers the newest file so addedFields can reopen it through a second connection.
    QString m_path;

    // An account set of the current format, or of the first one (older).
    bool openSet(const QStringList &fixtures, Database::OpenMode mode = Database::OpenMode::ReadWrite,
                 bool older = false)
    {
        m_path = m_dir.filePath(QStringLiteral("set%1.cfz").arg(++m_counter));
        if (!(older ? AccountSetFixture::buildOlder(m_path, fixtures) : AccountSetFixture::build(m_path, fixtures)))
            return false;
        // On failure gDatabase is set to null and the error text is printed, so a failing
        // QVERIFY(openSet(...)) still shows why.
        Result<std::shared_ptr<Database>> r = Database::open(m_path, mode);
        gDatabase = r.valueOr(nullptr);
        if (!gDatabase)
            qWarning("%s", qPrintable(r.errorText()));
        return gDatabase != nullptr;
    }

    // Project rows come back one string each, with fields joined by "|", in the same column order
    // that fill uses, e.g. "公司|专项|2003|所|址|电话|传真|邮编|收件人".
    static QStringList projectRows()
    {
        return AccountSetFixture::rows(
            *gDatabase,
            "select ClientName, BusinessType, BusinessYear, FirmName, Address, Tel, Fax, Zip, Contact from Project");
    }

    // Index 1 is the business-type combo box, hence the nullptr slot in the list. Fewer than nine
    // values leave the later boxes as loaded, and extra values are ignored.
    static void fill(frmBaseInfHZ &d, const QStringList &values)
    {
        QList<QLineEdit *> edits{d.txtCompany, nullptr, d.txtYear, d.txtFirmName, d.txtAddress,
                                 d.txtTel,     d.txtFax, d.txtZip, d.txtContact};
        for (int i = 0; i < values.size() && i < edits.size(); ++i) {
            if (i == 1)
                d.cboType->setEditText(values.at(i));
            else
                edits.at(i)->setText(values.at(i));
        }
    }

private slots:
    // Dropping the shared database after every slot means no slot sees another's connection.
    void cleanup()
    {
        gDatabase.reset();
    }

    // The proposal is 31 December of the previous year even when today is itself 31 December:
    // 2025-12-31 gives 2024年12月31日.
    void proposedCutOffDate_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("2003") << QDate(2003, 5, 1) << "2002年12月31日";
        QTest::newRow("new year's day") << QDate(2026, 1, 1) << "2025年12月31日";
        QTest::newRow("new year's eve") << QDate(2025, 12, 31) << "2024年12月31日";
    }
    void proposedCutOffDate()
    {
        QFETCH(QDate, today);
        QFETCH(QString, proposed);
        QCOMPARE(frmBaseInfHZ::proposedBusinessYear(today), proposed);
    }

    // A set with no Project row: only the year box is prefilled. The type combo box shows nothing
    // yet offers two choices, and Execute("Save") reports false without adding a row.
    void newAccountSetOpensEmptyWithProposal()
    {
        QVERIFY(openSet({}));
        frmBaseInfHZ d;
        QCOMPARE(d.windowTitle(), QStringLiteral("项目基本信息"));
        QVERIFY(d.isModal());
        QCOMPARE(d.txtYear->text(), frmBaseInfHZ::proposedBusinessYear(QDate::currentDate()));
        for (QLineEdit *e : {d.txtCompany, d.txtFirmName, d.txtAddress, d.txtTel, d.txtFax, d.txtZip, d.txtContact})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        QCOMPARE(d.cboType->currentText(), QString());
        QCOMPARE(d.cboType->count(), 2);
        QCOMPARE(d.cboType->itemText(0), QStringLiteral("审计"));
        QCOMPARE(d.cboType->itemText(1), QStringLiteral("验资"));
        QCOMPARE(d.Frame1->title(), QStringLiteral("被审计单位基本信息"));
        QCOMPARE(d.Frame2->title(), QStringLiteral("事务所信息"));
        QVERIFY(d.cmdOK->isDefault());
        QCOMPARE(d.cmdOK->text(), QStringLiteral("确定"));
        QCOMPARE(d.cmdCancel->text(), QStringLiteral("取消"));
        QCOMPARE(d.Execute("Save"), false);
        QVERIFY(projectRows().isEmpty());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        keepPicture(&d, "frmBaseInfHZ-new");
    }

    void loadsTheRow()
    {
        QVERIFY(openSet({"engagement"}));
        // The update runs before the dialog is built, so loading must cope with a type that is not
        // one of the combo's items and with a NULL fax, which shows as an empty box.
        QVERIFY(gDatabase->execute("update Project set BusinessType='专项审计', Fax=NULL"));
        frmBaseInfHZ d;
        QCOMPARE(d.txtCompany->text(), QStringLiteral("测试被审计公司"));
        QCOMPARE(d.cboType->currentText(), QStringLiteral("专项审计"));
        QCOMPARE(d.txtYear->text(), QStringLiteral("2024年12月31日"));
        QCOMPARE(d.txtFirmName->text(), QStringLiteral("测试会计师事务所"));
        QCOMPARE(d.txtAddress->text(), QStringLiteral("测试路1号"));
        QCOMPARE(d.txtTel->text(), QStringLiteral("000-1"));
        QCOMPARE(d.txtFax->text(), QString());
        QCOMPARE(d.txtZip->text(), QStringLiteral("000000"));
        QCOMPARE(d.txtContact->text(), QStringLiteral("张三"));
        // Longer input than the account set keeps cannot be typed.
        QCOMPARE(d.txtZip->maxLength(), 20);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        keepPicture(&d, "frmBaseInfHZ-engagement");
    }

    // values fill the first five boxes in fill's order; focus is the object name of the box that
    // should hold focus after the failed check.
    void checksInOrder_data()
    {
        QTest::addColumn<QStringList>("values"); // company, type, year, firm, address
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Only the first failing check is reported, so one message appears even though four fields
        // are empty.
        QTest::newRow("all four empty: only the company is named")
            << QStringList{"", "", "", "", ""} << "客户名称不能为空！" << "txtCompany";
        // Blanks are not trimmed for the company, so this row gets past the first check and fails
        // on the year.
        QTest::newRow("blanks count as a company; year abc")
            << QStringList{"  ", "", "abc", "", ""} << "业务年度不能为空！" << "txtYear";
        // "2003" and " 2003" pass, while "abc", "0" and "0年12月31日" fail, so the year check looks
        // at more than whether the box is empty.
        QTest::newRow("year 0") << QStringList{"甲", "", "0", "所", "址"} << "业务年度不能为空！" << "txtYear";
        QTest::newRow("year 0年12月31日") << QStringList{"甲", "", "0年12月31日", "所", "址"} << "业务年度不能为空！"
                                          << "txtYear";
        QTest::newRow("no firm name") << QStringList{"甲", "", "2003", "", ""} << "事务所名称不能为空！" << "txtFirmName";
        // A year with a leading blank is accepted here, so the failure moves on to the fourth
        // check, the firm address.
        QTest::newRow("no firm address") << QStringList{"甲", "", " 2003", "所", ""} << "事务所地址不能为空！"
                                         << "txtAddress";
        // The type is not checked: a save succeeds with any type once the four checked fields are
        // present.
        QTest::newRow("all there") << QStringList{"甲", "验资", "2003", "所", "址"} << "" << "";
    }
    void checksInOrder()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QVERIFY(openSet({}));
        ScriptedDialogsGuard guard;
        frmBaseInfHZ d;
        fill(d, values);
        // Focus starts on the telephone box, so the later focus comparison proves the failed check
        // moved focus onto the offending box.
        d.txtTel->setFocus();
        const bool saved = d.SaveBaseInfo();
        QCOMPARE(saved, message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(guard.dialogs.shown.isEmpty());
            QCOMPARE(projectRows().size(), 1);
            return;
        }
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QCOMPARE(guard.dialogs.lastText(), message);
        QCOMPARE(guard.dialogs.shown.first().icon, Dialogs::Icon::Information);
        QCOMPARE(guard.dialogs.shown.first().title, Dialogs::AppTitle);
        QVERIFY(d.focusWidget());
        QCOMPARE(d.focusWidget()->objectName(), focus);
        // A failed check writes nothing to Project.
        QVERIFY(projectRows().isEmpty());
    }

    // Fields are stored exactly as typed, for example a year of "2003" with no date form added. A
    // second save updates the single row and does not append a new one.
    void savesOneRowAsTyped()
    {
        QVERIFY(openSet({}));
        ScriptedDialogsGuard guard;
        {
            frmBaseInfHZ d;
            fill(d, {"公司", "专项", "2003", "所", "址", "电话", "传真", "邮编", "收件人"});
            QVERIFY(d.SaveBaseInfo());
        }
        QCOMPARE(projectRows(), QStringList{"公司|专项|2003|所|址|电话|传真|邮编|收件人"});
        {
            frmBaseInfHZ d; // a user-typed business type comes back
            QCOMPARE(d.cboType->currentText(), QStringLiteral("专项"));
            d.txtYear->setText(QStringLiteral("2025年12月31日"));
            QVERIFY(d.SaveBaseInfo());
        }
        QCOMPARE(projectRows(), QStringList{"公司|专项|2025年12月31日|所|址|电话|传真|邮编|收件人"});
        QVERIFY(guard.dialogs.shown.isEmpty());
    }

    // OK and Enter save and accept; Cancel and Escape reject and write nothing.
    void okClosesAndTellsCancelWritesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("written");
        QTest::newRow("OK") << "ok" << true;
        QTest::newRow("Enter") << "enter" << true;
        QTest::newRow("Cancel") << "cancel" << false;
        QTest::newRow("Escape") << "escape" << false;
    }
    void okClosesAndTellsCancelWritesNothing()
    {
        QFETCH(QString, how);
        QFETCH(bool, written);
        QVERIFY(openSet({"engagement"}));
        // The dialog's notice after a save goes through gApplication, so pointing it at the
        // recording application lets the test see the WaitWindow call with its text and duration.
        RecordingApplication app;
        gApplication = &app;
        frmBaseInfHZ d(app.mainWindow());
        d.show();
        // The dialog must be active for the Enter and Escape key clicks to reach it.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.txtContact->setFocus();
        d.txtContact->setText(QStringLiteral("李四"));
        if (how == "ok")
            d.cmdOK->click();
        else if (how == "cancel")
            d.cmdCancel->click();
        else
            QTest::keyClick(d.txtContact, how == "enter" ? Qt::Key_Return : Qt::Key_Escape);
        QVERIFY(d.isHidden());
        QCOMPARE(d.result(), int(written ? QDialog::Accepted : QDialog::Rejected));
        // The engagement fixture's contact is 张三, so the row ends in 李四 only if the edit was
        // written.
        QCOMPARE(projectRows().first().endsWith(u"|李四"), written);
        QCOMPARE(app.calls.contains("WaitWindow:基本信息已经修改!:2000"), written);
    }

    void failedSaveKeepsTheDialogOpen()
    {
        // Opening read-only makes the write fail after all checks pass. This shows that a failed
        // save shows one information message, keeps the dialog up and keeps the typed text.
        QVERIFY(openSet({"engagement"}, Database::OpenMode::ReadOnly));
        ScriptedDialogsGuard guard;
        frmBaseInfHZ d;
        d.show();
        d.txtContact->setText(QStringLiteral("李四"));
        d.cmdOK->click();
        QVERIFY(d.isVisible());
        QCOMPARE(guard.dialogs.shown.size(), 1);
        QCOMPARE(guard.dialogs.shown.first().icon, Dialogs::Icon::Information);
        QVERIFY(!guard.dialogs.lastText().isEmpty());
        QCOMPARE(d.txtContact->text(), QStringLiteral("李四"));
    }

    // The e-mail and the fee account, typed into their boxes, reach the
    // file and come back; an account set opened read-only before the fields
    // could be added shows the boxes disabled and loads without a word.
    void addedFields_data()
    {
        QTest::addColumn<bool>("hasFields");
        QTest::newRow("account set with the fields") << true;
        QTest::newRow("older account set, read-only") << false;
    }
    void addedFields()
    {
        QFETCH(bool, hasFields);
        // The older format is used only for the read-only case, so the read-write case always has
        // the two added columns.
        QVERIFY(openSet({"engagement"}, hasFields ? Database::OpenMode::ReadWrite : Database::OpenMode::ReadOnly,
                        !hasFields));
        ScriptedDialogsGuard guard;
        RecordingApplication app;
        gApplication = &app;
        {
            frmBaseInfHZ d(app.mainWindow());
            d.show();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            QVERIFY(guard.dialogs.shown.isEmpty());
            QCOMPARE(d.txtCompany->text(), QStringLiteral("测试被审计公司"));
            QCOMPARE(d.txtEmail->isEnabled(), hasFields);
            QCOMPARE(d.txtFeeAccount->isEnabled(), hasFields);
            // The labels name them.
            for (QLineEdit *box : {d.txtEmail, d.txtFeeAccount}) {
                const QList<QLabel *> labels = d.findChildren<QLabel *>();
                // Each box is matched to its label through the label's buddy, not by position.
                const auto it = std::find_if(labels.cbegin(), labels.cend(), [box](QLabel *l) { return l->buddy() == box; });
                QVERIFY(it != labels.cend());
                QCOMPARE((*it)->text(), box == d.txtEmail ? QStringLiteral("电子邮箱：") : QStringLiteral("询证费用帐户："));
            }
            keepPicture(&d, hasFields ? "frmBaseInfHZ-added-fields" : "frmBaseInfHZ-older");
            // The older set only has to load and display; nothing is typed, so nothing is read
            // back.
            if (!hasFields)
                return;
            // Real clicks and keystrokes are used, so Return in the fee-account box closes the
            // dialog through the default OK button.
            QTest::mouseClick(d.txtEmail, Qt::LeftButton);
            QTest::keyClicks(d.txtEmail, QStringLiteral("audit@firm.cn"));
            QTest::mouseClick(d.txtFeeAccount, Qt::LeftButton);
            QTest::keyClicks(d.txtFeeAccount, QStringLiteral("6222 0001 9"));
            QTest::keyClick(d.txtFeeAccount, Qt::Key_Return);
            QVERIFY(d.isHidden());
        }
        QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));
        // Read back through a connection of its own.
        Result<std::shared_ptr<Database>> disk = Database::open(m_path, Database::OpenMode::ReadOnly);
        QVERIFY(disk);
        // Contact stays 张三 from the fixture, showing that saving the new fields leaves the other
        // columns as loaded.
        QCOMPARE(AccountSetFixture::rows(**disk, "select ClientName, Contact, Email, FeeAccount from Project"),
                 QStringList{"测试被审计公司|张三|audit@firm.cn|6222 0001 9"});
        // A fresh dialog loads the saved values back into the two added boxes.
        frmBaseInfHZ again;
        QCOMPARE(again.txtEmail->text(), QStringLiteral("audit@firm.cn"));
        QCOMPARE(again.txtFeeAccount->text(), QStringLiteral("6222 0001 9"));
        QCOMPARE(again.txtEmail->maxLength(), 100);
    }

    void applicationShowsItModally()
    {
        QVERIFY(openSet({}));
        RecordingApplication app;
        gApplication = &app;
        app.StartUp();
        bool seen = false;
        // The zero-delay timer fires inside the dialog's own modal loop, finds the dialog and
        // clicks OK, which ends the loop so the call below returns. Reusing the proposed year
        // keeps the year check passing.
        QTimer::singleShot(0, this, [&] {
            auto *d = qobject_cast<frmBaseInfHZ *>(QApplication::activeModalWidget());
            QVERIFY(d);
            seen = true;
            QCOMPARE(d->parentWidget(), app.mainWindow());
            fill(*d, {"公司", "审计", d->txtYear->text(), "所", "址"});
            d->cmdOK->click();
        });
        // The qualified name calls Application's own SetBaseInfHZ rather than any override in
        // RecordingApplication.
        app.Application::SetBaseInfHZ();
        // A QVERIFY inside the lambda only leaves the lambda, so seen confirms here that the modal
        // dialog was really found.
        QVERIFY(seen);
        QCOMPARE(projectRows().size(), 1);
        QVERIFY(projectRows().first().startsWith(u"公司|审计|"));
    }
};

TAVO_TEST_MAIN(TestBaseInf)
#include "tst_baseinf.moc"
