// The one outcome type of the program, and the soft assert behind it: what a
// caller reads from a failure, and what happens when a caller reads the value
// of a failure anyway (a fault of the program: logged and survived in use,
// fatal under the tests).
#include "base/Result.h"
#include "TestSupport.h"

#include <QProcess>

namespace {

Result<int> half(int n)
{
    if (n % 2 != 0)
        return Result<int>::failure(QStringLiteral("%1 是奇数").arg(n), 7);
    return n / 2;
}

} // namespace

class TestResult : public QObject
{
    Q_OBJECT

private slots:
    void valuesAndFailures()
    {
        const Result<int> ok = half(8);
        QVERIFY(ok);
        QCOMPARE(*ok, 4);
        QVERIFY(ok.errorText().isEmpty());
        QCOMPARE(ok.errorCode(), 0);

        const Result<int> odd = half(3);
        QVERIFY(!odd);
        QCOMPARE(odd.errorText(), QStringLiteral("3 是奇数"));
        QCOMPARE(odd.errorCode(), 7);
        QCOMPARE(odd.valueOr(-1), -1);

        // The value dropped, the failure kept.
        const Result<> fromOdd = Result<>::from(odd);
        QVERIFY(!fromOdd);
        QCOMPARE(fromOdd.errorText(), odd.errorText());
        QCOMPARE(fromOdd.errorCode(), 7);
        QVERIFY(Result<>::from(ok));

        Result<QString> text = Failure{QStringLiteral("已取消"), Failure::Cancelled};
        QCOMPARE(text.errorCode(), int(Failure::Cancelled));
        text = QStringLiteral("甲");
        QVERIFY(text);
        QCOMPARE(text->size(), 1);
    }

    // Outside the tests a broken "cannot happen" is logged with its place and
    // the program goes on with a default value.
    void readingAFailureIsLoggedInUse()
    {
        SoftAssert::setStrict(false);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("SOFT_ASSERT failed: \"ok\\(\\)\" in .*Result\\.h")));
        const Result<QString> failed = Failure{QStringLiteral("读不出")};
        QCOMPARE(*failed, QString());
        SoftAssert::setStrict(true);
    }

    // Under the tests it ends the run, so the fault cannot pass unseen.
    void readingAFailureIsFatalUnderTests()
    {
        if (qEnvironmentVariableIsSet("TAVO_RESULT_CHILD")) {
            const Result<int> failed = half(1);
            return void(*failed);
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVO_RESULT_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels); // the test library reports on standard output
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("readingAFailureIsFatalUnderTests")});
        QVERIFY(child.waitForFinished(60'000));
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
        QVERIFY2(child.readAll().contains("SOFT_ASSERT failed"), "no message");
    }
};

TAVO_TEST_MAIN(TestResult)
#include "tst_result.moc"
