#include "grid/GridCommands.h"
#include "grid/GridExportCommands.h"
#include "grid/Sheet.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QWidget>

namespace {

struct Shown
{
    QString message;
    int pauseTime;
};

Sheet smallSheet()
{
    Sheet s(3, 3);
    s.setCellText(1, 1, QStringLiteral("询证函"));
    s.addCellSpan(1, 1, 3, 1);
    s.setCellText(1, 2, QStringLiteral("A&B <公司>"));
    s.setCellText(2, 2, QStringLiteral("12000.5"));
    s.setCellType({2, 2}, CellType::Number);
    s.setRowHidden(3, true);
    return s;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString ExcelEntry = QStringLiteral("Excel文件 (*.xlsx)");
const QString HtmlEntry = QStringLiteral("HTML网页 (*.html)");
const QString XmlEntry = QStringLiteral("XML超文本 (*.xml)");
const QString TextEntry = QStringLiteral("文本文件 (*.txt)");

} // namespace

class TestExportCommand : public QObject
{
    Q_OBJECT

    QList<Shown> m_waitWindow;

private slots:
    void init()
    {
        m_waitWindow.clear();
        GridCommands::setWaitWindowHook(
            [this](const QString &message, int pauseTime) { m_waitWindow.append({message, pauseTime}); });
    }
    void cleanup() { GridCommands::setWaitWindowHook({}); }

    // The dialog as the command shows it; cancelling writes and shows nothing.
    void cancelWritesNothing()
    {
        QTemporaryDir dir;
        ScriptedDialogsGuard guard;
        guard.dialogs.saveAnswers << QString();
        QWidget parent;
        Sheet sheet = smallSheet();
        GridCommands::SaveAs(sheet, &parent);

        QCOMPARE(guard.dialogs.fileRequests.size(), 1);
        const Dialogs::FileRequest &r = guard.dialogs.fileRequests.first();
        QCOMPARE(r.title, QStringLiteral("另存/导出"));
        QCOMPARE(r.filter, QStringLiteral("Excel文件 (*.xlsx);;HTML网页 (*.html);;XML超文本 (*.xml);;文本文件 (*.txt)"));
        QCOMPARE(r.defaultSuffix, QStringLiteral("xlsx"));
        QVERIFY(r.suffixFollowsFilter);
        QVERIFY(r.confirmOverwrite);
        QVERIFY(r.directory.isEmpty());
        QVERIFY(r.selectedFilter != nullptr);

        QVERIFY(guard.dialogs.shown.isEmpty());
        QVERIFY(m_waitWindow.isEmpty());
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void formatFollowsEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("first entry, Excel") << QString() << "a.xlsx" << "a.xlsx" << QByteArray("PK\x03\x04");
        QTest::newRow("Excel, typed .txt") << ExcelEntry << "b.txt" << "b.xlsx" << QByteArray("PK\x03\x04");
        QTest::newRow("HTML, typed .xlsx") << HtmlEntry << "c.xlsx" << "c.html" << QByteArray("<!DOCTYPE html>");
        QTest::newRow("XML, typed .html") << XmlEntry << "d.html" << "d.xml" << QByteArray("<?xml version=\"1.0\"");
        QTest::newRow("text, typed .xml") << TextEntry << "e.xml" << "e.txt" << QByteArray("\xEF\xBB\xBF询证函");
        QTest::newRow("Chinese name") << ExcelEntry << "函证 导出.xlsx" << "函证 导出.xlsx" << QByteArray("PK\x03\x04");
    }
    // The entry left selected chooses the format, whatever the name says, and
    // the file gets that format's extension; the wait window tells where the
    // file went, for three seconds.
    void formatFollowsEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(QString, written);
        QFETCH(QByteArray, start);
        QTemporaryDir dir;
        const QString typed = dir.filePath(name);
        const QString path = dir.filePath(written);
        ScriptedDialogsGuard guard;
        guard.dialogs.saveAnswers << typed;
        if (!entry.isEmpty())
            guard.dialogs.filterAnswers << entry;
        Sheet sheet = smallSheet();
        GridCommands::SaveAs(sheet, nullptr);

        QVERIFY(readAll(path).startsWith(start));
        QVERIFY(guard.dialogs.shown.isEmpty());
        QCOMPARE(m_waitWindow.size(), 1);
        QCOMPARE(m_waitWindow.first().message,
                 QStringLiteral("成功保存文件到") + QDir::toNativeSeparators(path) + QStringLiteral("."));
        QCOMPARE(m_waitWindow.first().pauseTime, 3000);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({written}));
    }

    // An entry the command does not know writes nothing.
    void unknownEntryWritesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.xlsx"));
        ScriptedDialogsGuard guard;
        guard.dialogs.saveAnswers << path;
        guard.dialogs.filterAnswers << QStringLiteral("所有文件 (*)");
        Sheet sheet = smallSheet();
        GridCommands::SaveAs(sheet, nullptr);
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(guard.dialogs.shown.isEmpty());
        QVERIFY(m_waitWindow.isEmpty());
    }

    void failureShowsError_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::newRow("Excel") << ExcelEntry << "old.xlsx";
        QTest::newRow("HTML") << HtmlEntry << "old.html";
        QTest::newRow("text") << TextEntry << "old.txt";
    }
    // A folder that cannot be written: an error message naming the file, no
    // success message, the earlier file whole.
    void failureShowsError()
    {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + u'/' + name;
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        bool immutable = false;
        {
            QFile probe(folder + QStringLiteral("/probe"));
            if (probe.open(QIODevice::WriteOnly)) { // root: permissions do not stop it
                probe.close();
                probe.remove();
                immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
                if (!immutable)
                    QSKIP("cannot make a folder read-only here");
            }
        }
        const auto restore = qScopeGuard([&] {
            if (immutable)
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });

        ScriptedDialogsGuard guard;
        guard.dialogs.saveAnswers << path;
        guard.dialogs.filterAnswers << entry;
        Sheet sheet = smallSheet();
        GridCommands::SaveAs(sheet, nullptr);

        QCOMPARE(guard.dialogs.shown.size(), 1);
        const ScriptedDialogs::Shown &shown = guard.dialogs.shown.first();
        QCOMPARE(shown.icon, Dialogs::Icon::Error);
        QCOMPARE(shown.title, Dialogs::AppTitle);
        QVERIFY2(shown.text.startsWith(QStringLiteral("无法保存文件“") + QDir::toNativeSeparators(path) + u'”'),
                 qPrintable(shown.text));
        QVERIFY(m_waitWindow.isEmpty());
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({name}));
    }

    // Without a wait window set, a successful save shows nothing and does not fail.
    void noHookIsQuiet()
    {
        GridCommands::setWaitWindowHook({});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.xlsx"));
        ScriptedDialogsGuard guard;
        guard.dialogs.saveAnswers << path;
        Sheet sheet = smallSheet();
        GridCommands::SaveAs(sheet, nullptr);
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(guard.dialogs.shown.isEmpty());
    }
};

TAVO_TEST_MAIN(TestExportCommand)
#include "tst_exportcommand.moc"
