// Every file the program keeps, written under the faults users meet: a folder
// it may not write, a file-size limit, a disk that fills up half-way through
// the write, and a process killed in the middle of it. In each case the file
// that was there before stays whole, no temporary file is left (a killed
// process excepted, whose stray the next run tolerates), and the caller gets
// a failure with a text that names the file, never a success.
#include "AccountSetFixture.h"
#include "FileFaults.h"
#include "TestSupport.h"

#include "data/AccountSetFiles.h"
#include "data/Database.h"
#include "grid/Sheet.h"
#include "grid/SheetFile.h"
#include "grid/SheetPdfWriter.h"
#include "grid/export/SheetExporter.h"
#include "grid/export/XlsxCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

enum class Fault { ReadOnlyFolder, FileSizeLimit, DiskFullHalfWay, DiskFullAtTheEnd, KilledHalfWay };

// The mark inside every write below: not on a page or buffer boundary, and
// well before the end of each writer's output.
constexpr qint64 HalfWay = 10'000;

// One kind of file the program writes.
struct Writer
{
    // Leaves the earlier version of the file at target.
    std::function<bool(const QString &target)> makeEarlier;
    // Writes the new version, or says why not.
    std::function<Result<>(const QString &target)> write;
    // The new version is at target, whole.
    std::function<bool(const QString &target)> isNewVersion;
    // Names of stray temporary files a killed write may leave beside target.
    QStringList strayPatterns;
    // What the next reader does before it sees the file (empty: nothing). A
    // write through a rollback journal leaves the journal when the disk fails
    // under it; whoever opens the file next rolls it back.
    std::function<void(const QString &target)> nextOpen;
};

// A sheet whose file is some 200 kB: a letter run's worth of text.
Sheet bigSheet()
{
    Sheet sheet(8, 2000);
    for (int r = 1; r <= 2000; ++r)
        for (int c = 1; c <= 8; c += 3)
            sheet.setCellText(c, r, QStringLiteral("第%1行第%2列 往来款项余额").arg(r).arg(c));
    return sheet;
}

QString integrity(const QString &path)
{
    auto db = Database::open(path).valueOr(nullptr);
    if (!db)
        return QStringLiteral("cannot open");
    return db->openRecordset(QStringLiteral("PRAGMA integrity_check")).text(0);
}

qint64 rowCount(const QString &path, const QString &table)
{
    auto db = Database::open(path, Database::OpenMode::ReadOnly).valueOr(nullptr);
    if (!db)
        return -1;
    return db->openRecordset(QStringLiteral("select count(*) from ") + table).value(0).toLongLong();
}

Writer templateCopy()
{
    Writer w;
    w.makeEarlier = [](const QString &target) {
        return AccountSetFixture::build(target, {QStringLiteral("balances")});
    };
    w.write = [](const QString &target) {
        return AccountSetFiles::createFromTemplate(AccountSetFiles::blankTemplatePath(), target);
    };
    w.isNewVersion = [](const QString &target) {
        return AccountSetFixture::fileBytes(target)
            == AccountSetFixture::fileBytes(AccountSetFiles::blankTemplatePath());
    };
    w.strayPatterns = {QStringLiteral("*.cfz.*")};
    return w;
}

Writer compaction()
{
    Writer w;
    w.makeEarlier = [](const QString &target) {
        // Deleted rows, so that the compacted file differs from the original.
        if (!AccountSetFixture::build(target, {QStringLiteral("balances")}))
            return false;
        QString script = QStringLiteral("BEGIN;");
        for (int i = 0; i < 1500; ++i)
            script += QStringLiteral("INSERT INTO ARAP (ClientID, ClientName, Note) VALUES (%1, '往来户%1', '%2');")
                          .arg(5000 + i)
                          .arg(QString(150, u'x'));
        script += QStringLiteral("DELETE FROM ARAP WHERE ClientID >= 5000 AND ClientID < 5600; COMMIT;");
        return AccountSetFixture::runScript(target, script).isEmpty();
    };
    w.write = [](const QString &target) { return AccountSetFiles::packDatabase(target); };
    w.isNewVersion = [](const QString &target) {
        return integrity(target) == QStringLiteral("ok") && rowCount(target, QStringLiteral("ARAP")) > 900;
    };
    w.strayPatterns = {QStringLiteral("*.tmp"), QStringLiteral("*-journal")};
    w.nextOpen = [](const QString &target) { (void)Database::open(target); };
    return w;
}

Writer sheetFile()
{
    Writer w;
    w.makeEarlier = [](const QString &target) {
        Sheet earlier(2, 2);
        earlier.setCellText(1, 1, QStringLiteral("旧模板"));
        return SheetFile::save(earlier, target).ok();
    };
    w.write = [](const QString &target) { return SheetFile::save(bigSheet(), target); };
    w.isNewVersion = [](const QString &target) {
        Sheet loaded;
        return SheetFile::load(loaded, target).ok() && loaded.rowCount() == 2000
            && loaded.cellText(1, 2000) == QStringLiteral("第2000行第1列 往来款项余额");
    };
    w.strayPatterns = {QStringLiteral("*.ss6.*")};
    return w;
}

// A sheet file small enough to sit in the file's write buffer until commit.
Writer smallSheetFile()
{
    Writer w = sheetFile();
    w.write = [](const QString &target) {
        Sheet sheet(3, 20);
        for (int r = 1; r <= 20; ++r)
            sheet.setCellText(1, r, QStringLiteral("第%1行").arg(r));
        return SheetFile::save(sheet, target);
    };
    w.isNewVersion = [](const QString &target) {
        Sheet loaded;
        return SheetFile::load(loaded, target).ok() && loaded.cellText(1, 20) == QStringLiteral("第20行");
    };
    return w;
}

// An export in one format; the earlier file is an export of a small sheet.
template<ExportFormat F>
Writer exportFile()
{
    Writer w;
    w.makeEarlier = [](const QString &target) {
        Sheet earlier(2, 2);
        earlier.setCellText(1, 1, QStringLiteral("旧的导出"));
        return SheetExporter::create(F)->write(earlier, target).ok();
    };
    w.write = [](const QString &target) { return SheetExporter::create(F)->write(bigSheet(), target); };
    w.isNewVersion = [](const QString &target) {
        if (F == ExportFormat::Excel) // time stamps inside: whole and of the size of a big sheet
            return XlsxCheck::isWhole(target).ok() && AccountSetFixture::fileBytes(target).size() > 20'000;
        // Made again the same way, byte for byte.
        QTemporaryDir dir;
        const QString again = dir.filePath(QFileInfo(target).fileName());
        if (!SheetExporter::create(F)->write(bigSheet(), again))
            return false;
        const QByteArray a = AccountSetFixture::fileBytes(target);
        const QByteArray b = AccountSetFixture::fileBytes(again);
        return a == b;
    };
    w.strayPatterns = {QStringLiteral("*.*.*")};
    return w;
}

// Letters printed to a PDF file.
Writer pdfFile()
{
    auto letters = []() {
        Sheet sheet(4, 400);
        for (int r = 1; r <= 400; ++r)
            sheet.setCellText(1, r, QStringLiteral("第%1行 往来款项余额 1,234.50").arg(r));
        return sheet;
    };
    Writer w;
    w.makeEarlier = [](const QString &target) {
        Sheet earlier(1, 1);
        earlier.setCellText(1, 1, QStringLiteral("旧的信件"));
        return SheetPdfWriter(earlier).write(target).ok();
    };
    w.write = [letters](const QString &target) {
        const Sheet sheet = letters();
        return Result<>::from(SheetPdfWriter(sheet).write(target));
    };
    w.isNewVersion = [](const QString &target) {
        const QByteArray pdf = AccountSetFixture::fileBytes(target);
        return pdf.startsWith("%PDF") && pdf.trimmed().endsWith("%%EOF") && pdf.size() > 20'000;
    };
    w.strayPatterns = {QStringLiteral("*.pdf.*")};
    return w;
}

struct WriterKind
{
    const char *name;
    Writer (*make)();
    const char *fileName;
};

const WriterKind Writers[] = {
    {"new account set from the template", templateCopy, "帐套 2025.cfz"},
    {"compaction", compaction, "帐套 2025.cfz"},
    {"sheet file", sheetFile, "template_letter.ss6"},
    {"small sheet file", smallSheetFile, "template_env.ss6"},
    {"export to Excel", exportFile<ExportFormat::Excel>, "询证函.xlsx"},
    {"export to HTML", exportFile<ExportFormat::Html>, "询证函.html"},
    {"export to XML", exportFile<ExportFormat::Xml>, "询证函.xml"},
    {"export to text", exportFile<ExportFormat::Text>, "询证函.txt"},
    {"PDF file", pdfFile, "询证函.pdf"},
};

const char *targetName(const QString &writer)
{
    for (const WriterKind &w : Writers)
        if (writer == QLatin1String(w.name))
            return w.fileName;
    return "";
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestFaults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_programDir;

    static Writer writerNamed(const QString &name)
    {
        for (const WriterKind &w : Writers)
            if (name == QLatin1String(w.name))
                return w.make();
        return {};
    }

    // How many bytes a whole write of w puts into its folder, measured beside.
    static qint64 bytesOfAWrite(const Writer &w, const QString &target)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QFileInfo(target).fileName());
        if (!w.makeEarlier(path))
            return -1;
        FileFaults::failWritesAfter(dir.path(), qint64(1) << 40);
        const bool ok = w.write(path).ok();
        const qint64 bytes = FileFaults::bytesWritten();
        FileFaults::reset();
        return ok ? bytes : -1;
    }

private slots:
    void initTestCase()
    {
        TestSupport::makeProgramFolder(m_programDir);
    }

    void cleanup()
    {
        FileFaults::reset();
    }

    void faultLeavesTheEarlierFile_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<Fault>("fault");
        const std::pair<const char *, Fault> faults[] = {
            {"read-only folder", Fault::ReadOnlyFolder},
            {"file-size limit", Fault::FileSizeLimit},
            {"disk full half-way", Fault::DiskFullHalfWay},
            {"disk full at the last bytes", Fault::DiskFullAtTheEnd},
            {"killed half-way", Fault::KilledHalfWay},
        };
        for (const auto &w : Writers)
            for (const auto &[name, fault] : faults)
                QTest::addRow("%s, %s", w.name, name) << QString::fromLatin1(w.name) << fault;
    }

    void faultLeavesTheEarlierFile()
    {
        QFETCH(QString, writer);
        QFETCH(Fault, fault);
        const Writer w = writerNamed(writer);
        QTemporaryDir dir;
        const QString folder = dir.path();
        const QString target = dir.filePath(QString::fromUtf8(targetName(writer)));
        // Half-way through the write, however long it is.
        const qint64 total = bytesOfAWrite(w, target);
        QVERIFY(total > 100);
        const qint64 halfWay = qMin(HalfWay, total / 2);
        QVERIFY(w.makeEarlier(target));
        QByteArray earlier = AccountSetFixture::fileBytes(target);
        QVERIFY(!earlier.isEmpty());
        const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden);

        Result<> written;
        bool killed = false;
        switch (fault) {
        case Fault::ReadOnlyFolder: {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
            {
                FileFaults::PermissionsEnforced asAnyUser;
                written = w.write(target);
            }
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            break;
        }
        case Fault::FileSizeLimit: {
            const FileFaults::ChildResult r = FileFaults::runInChild(
                [halfWay](int) {
                    std::signal(SIGXFSZ, SIG_IGN);
                    rlimit limit{rlim_t(halfWay), RLIM_INFINITY};
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                },
                [&w, &target]() { return w.write(target); });
            QVERIFY2(r.finished, "the write did not report");
            written = r.ok ? Result<>() : Result<>::failure(r.text);
            break;
        }
        case Fault::DiskFullHalfWay:
            FileFaults::failWritesAfter(folder, halfWay, ENOSPC);
            written = w.write(target);
            QVERIFY2(FileFaults::reached(), "the write stopped before the fault");
            FileFaults::reset();
            break;
        case Fault::DiskFullAtTheEnd: {
            // A workbook carries the time it is written, so a write can come out
            // a little shorter than the one measured and end before the mark,
            // 10 bytes before the measured end. Then it is measured and tried
            // again, from the earlier file again; three writes in a row that
            // miss the mark fail the test.
            qint64 mark = total - 10;
            for (int attempt = 1;; ++attempt) {
                FileFaults::failWritesAfter(folder, mark, ENOSPC);
                written = w.write(target);
                const bool reached = FileFaults::reached();
                FileFaults::reset();
                if (reached)
                    break;
                QVERIFY2(attempt < 3, "the write stopped before the fault");
                QVERIFY(w.makeEarlier(target));
                earlier = AccountSetFixture::fileBytes(target);
                mark = bytesOfAWrite(w, target) - 10;
            }
            break;
        }
        case Fault::KilledHalfWay: {
            const FileFaults::ChildResult r = FileFaults::runInChild(
                [&folder, halfWay](int notify) { FileFaults::stopWritesAfter(folder, halfWay, notify); },
                [&w, &target]() { return w.write(target); });
            QVERIFY2(r.stopped, qPrintable(QStringLiteral("the write ended before the mark: ") + r.text));
            killed = true;
            break;
        }
        }

        // The earlier file, byte for byte, as the next reader finds it.
        if (w.nextOpen)
            w.nextOpen(target);
        QCOMPARE(AccountSetFixture::fileBytes(target), earlier);
        QStringList filesAfter = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        if (!killed) {
            QVERIFY2(!written, "a failed write reported success");
            const QString error = written.errorText();
            QVERIFY2(error.contains(QFileInfo(target).fileName()) || error.contains(QDir::toNativeSeparators(folder)),
                     qPrintable(QStringLiteral("the message does not name the file: ") + error));
            QCOMPARE(filesAfter, filesBefore);
            qInfo("%s", qPrintable(error));
            return;
        }
        // Killed: at most a stray temporary file, which the next run works beside.
        const QStringList strays = QDir(folder).entryList(w.strayPatterns, QDir::Files | QDir::Hidden);
        for (const QString &f : filesAfter)
            QVERIFY2(filesBefore.contains(f) || strays.contains(f), qPrintable(f));
        qInfo("stray files after the kill: %s", qPrintable(strays.join(u' ')));
        const Result<> again = w.write(target);
        QVERIFY2(again, qPrintable(again.errorText()));
        QVERIFY(w.isNewVersion(target));
    }

    // A write with no fault gives the new version: the cases above fail for
    // the fault, not for the writer.
    void writeWithoutFault_data()
    {
        QTest::addColumn<QString>("writer");
        for (const auto &w : Writers)
            QTest::newRow(w.name) << QString::fromLatin1(w.name);
    }

    void writeWithoutFault()
    {
        QFETCH(QString, writer);
        const Writer w = writerNamed(writer);
        QTemporaryDir dir;
        const QString target = dir.filePath(QString::fromUtf8(targetName(writer)));
        QVERIFY(w.makeEarlier(target));
        FileFaults::failWritesAfter(dir.path(), qint64(1) << 40); // counts, never fails
        const Result<> written = w.write(target);
        QVERIFY2(written, qPrintable(written.errorText()));
        FileFaults::reset();
        QVERIFY(w.isNewVersion(target));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
};

TAVO_TEST_MAIN(TestFaults)
#include "tst_faults.moc"
