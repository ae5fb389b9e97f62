// One PDF file per letter (tavohz-cli letters --split-to), as a user runs it:
// the files and their names, the manifest and its hashes, the pages of each
// letter compared as images with the pages of the whole run, the PDF
// properties, a second run over the same folder, awkward addressees, and the
// refusals.
#include "../letters/LetterTestSupport.h"
#include "CliTestSupport.h"
#include "letters/LetterSplit.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

using namespace CliTestSupport;

namespace {

// Path of the demo account set in the program folder; every test here starts from it or from a
// copy of it.
QString demo()
{
    return QString::fromUtf8(TAVO_PROGRAM_DIR) + QStringLiteral("/demo.cfz");
}

// The demo's counterparties in the order of their letter numbers: entry k-1 belongs to letter k.
// The tests build file names and manifest rows from this, so 0006 pairs with 新岸电子科技有限公司.
const QStringList demoNames{"东海精密铸造有限公司", "临川涂料化工有限公司", "北辰钢材贸易有限公司",
                            "华岳电气设备有限公司", "恒通液压件有限公司",   "新岸电子科技有限公司",
                            "星原工业自动化有限公司", "远帆物流有限公司",   "金穗五金制品厂",
                            "青禾包装材料有限公司"};
// The demo's three banks in letter order. withEnvelopes takes entry k % 3 as a bank other than
// letter k's.
const QStringList demoBanks{"示范银行示范市分行营业部", "示范商业银行高新支行", "示范农村商业银行江南支行"};

QString number(int k)
{
    // Four digits, zero-padded: 7 gives "0007". A number above 9999 keeps all its digits.
    return QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0'));
}

// Every file in the folder (hidden ones too, so a temporary file left behind shows).
QStringList filesIn(const QString &folder)
{
    // Hidden and system files are listed too, so a temporary file the CLI left behind fails the
    // comparison. Sorting makes the result independent of directory order, so it can be compared
    // with a sorted expected list.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// The manifest read as RFC 4180 says: fields in quotes may hold commas,
// quotes (doubled) and line breaks. Checks the BOM and the CR LF endings.
std::vector<QStringList> readManifest(const QString &path, QString *problem)
{
    // problem must point to a string. It is written only on failure, and callers pass an empty one
    // and check that it stays empty.
    QByteArray bytes = AccountSetFixture::fileBytes(path);
    std::vector<QStringList> rows;
    // Without the UTF-8 byte-order mark, no row is returned at all.
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        *problem = QStringLiteral("no byte-order mark");
        return rows;
    }
    // Decoding starts after the three mark bytes, so the first field does not begin with U+FEFF.
    const QString text = QString::fromUtf8(bytes.mid(3));
    QStringList row;
    QString field;
    bool quoted = false;
    // One pass with a single state, quoted. Inside quotes, commas, CR and LF are kept as field
    // text, so an addressee with a line break stays in one field.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // A doubled quote inside quotes yields one quote and skips the second, so "a""b" reads
            // as a"b.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            // The opening quote itself is not kept.
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\r') {
            if (i + 1 >= text.size() || text.at(i + 1) != u'\n') {
                *problem = QStringLiteral("CR without LF");
                return rows;
            }
            row << field;
            field.clear();
            // The LF after the CR is skipped here, so it never reaches the bare-LF check below.
            rows.push_back(row);
            row.clear();
            ++i;
        } else if (c == u'\n') {
            *problem = QStringLiteral("LF without CR");
            return rows;
        } else {
            field += c;
        }
    }
    // Leftover text means the last row had no CR LF. A file ending right after CR LF leaves both
    // empty.
    if (!field.isEmpty() || !row.isEmpty())
        *problem = QStringLiteral("last line not ended");
    return rows;
}

// Lower-case hex of the file's SHA-256 (64 characters), the form the manifest's fourth column is
// compared with.
QString sha256(const QString &path)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(AccountSetFixture::fileBytes(path), QCryptographicHash::Sha256).toHex());
}

// One page of a PDF as pdftoppm renders it (a PPM image).
QByteArray pageImage(const QString &pdf, int page, const QString &scratch)
{
    const QString stem = QDir(scratch).filePath(QStringLiteral("page"));
    // The previous image is removed first, so a render that fails cannot leave the last page's
    // image to be compared.
    QFile::remove(stem + QStringLiteral(".ppm"));
    QProcess p;
    // The PDF is rendered at 50 dpi for the one page. With -singlefile, pdftoppm writes stem.ppm
    // without a page suffix.
    p.start(QStringLiteral("pdftoppm"), {"-r", "50", "-f", QString::number(page), "-l", QString::number(page),
                                         "-singlefile", pdf, stem});
    p.waitForFinished(60000);
    return AccountSetFixture::fileBytes(stem + QStringLiteral(".ppm"));
}

// A copy of the demo account set with the SQL applied.
QString demoWith(const QString &path, const QString &sql)
{
    // QFile::copy does not overwrite, so a copy from an earlier test row must go first.
    QFile::remove(path);
    if (!QFile::copy(demo(), path))
        return {};
    // The copy keeps the source's permissions; owner read and write let the SQL change it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // runScript returns an error text, empty on success.
    const QString e = AccountSetFixture::runScript(path, sql);
    if (!e.isEmpty()) {
        qWarning("%s", qPrintable(e));
        return {};
    }
    return path;
}

} // namespace

// All slots share m_dir, so files one slot writes (such as the whole-run PDFs) stay there for the
// test's lifetime. Each slot uses its own file or folder names in it.
class TestLetterSplit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Checks a split folder against the run's letters: the manifest lists the
    // files in order with their hashes, and nothing else lies in the folder.
    void checkManifest(const QString &folder, const QStringList &numbers, const QStringList &addressees,
                       const QStringList &files)
    {
        QString problem;
        // The manifest is named 清单.csv and lies in the split folder itself.
        const std::vector<QStringList> rows = readManifest(QDir(folder).filePath("清单.csv"), &problem);
        // A failing check here returns from this helper only. The calling slot goes on, but the
        // failure is still recorded.
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // There is one header row plus one row per file, so an extra or missing row fails on the
        // count.
        QCOMPARE(int(rows.size()), files.size() + 1);
        QCOMPARE(rows[0], (QStringList{"编号", "收函单位", "文件名", "SHA-256"}));
        for (int k = 0; k < files.size(); ++k) {
            // Rows are offset by one for the header.
            const QStringList &row = rows[size_t(k) + 1];
            QCOMPARE(row.size(), 4);
            QCOMPARE(row[0], numbers[k]);
            QCOMPARE(row[1], addressees[k]);
            QCOMPARE(row[2], files[k]);
            // The hash is recomputed from the file on disk, so a manifest written before a file
            // was last replaced would not match.
            QCOMPARE(row[3], sha256(QDir(folder).filePath(files[k])));
        }
    }

private slots:
    // Each letter's file: its pages are those of the letter in the whole run,
    // pixel for pixel; its text names the addressee and the number; its
    // title says what it is, for whom, as of when and from which firm.
    void oneFilePerLetter_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("addressees");
        QTest::addColumn<int>("pagesEach");
        // Ten counterparty letters of one page each; the three bank letters take two pages each.
        QTest::newRow("counterparties") << "receivable" << demoNames << 1;
        QTest::newRow("banks") << "bank" << demoBanks << 2;
    }

    void oneFilePerLetter()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, addressees);
        QFETCH(int, pagesEach);
        // The whole run to one PDF, whose pages the split files must reproduce.
        const QString whole = m_dir.filePath(kind + QStringLiteral("-whole.pdf"));
        QCOMPARE(runCli({"letters", demo(), "--kind", kind, "--out", whole}).exitCode, 0);
        // Neither folder level exists yet, so the CLI has to make the missing parent as well.
        const QString folder = m_dir.filePath(kind + QStringLiteral("/每封"));

        const Outcome o = runCli({"letters", demo(), "--kind", kind, "--split-to", folder});
        QCOMPARE(o.exitCode, 0);
        QVERIFY2(o.err.isEmpty(), qPrintable(o.err));
        QVERIFY2(o.out.contains(QStringLiteral("已写出 %1 个PDF文件").arg(addressees.size())), qPrintable(o.out));
        QVERIFY(o.out.contains(QDir(folder).filePath("清单.csv")));

        QStringList numbers;
        QStringList expected;
        // Names are number_addressee.pdf, e.g. k = 1 gives 0001_东海精密铸造有限公司.pdf.
        for (int k = 1; k <= addressees.size(); ++k) {
            numbers << number(k);
            expected << number(k) + u'_' + addressees[k - 1] + QStringLiteral(".pdf");
        }
        QStringList all = expected;
        all << QStringLiteral("清单.csv");
        all.sort();
        // Exactly the letters and the manifest: no envelope, temporary file or leftover.
        QCOMPARE(filesIn(folder), all);
        checkManifest(folder, numbers, addressees, expected);

        for (int k = 1; k <= addressees.size(); ++k) {
            const QString file = QDir(folder).filePath(expected[k - 1]);
            QCOMPARE(pdfPages(file), pagesEach);
            const QString text = pdfText(file);
            QVERIFY2(text.contains(addressees[k - 1]), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("编号：") + number(k)));
            // No other addressee's name may appear, which catches a file that holds a neighbour's
            // page.
            for (int other = 1; other <= addressees.size(); ++other) {
                if (other != k)
                    QVERIFY2(!text.contains(addressees[other - 1]), qPrintable(addressees[other - 1]));
            }
            if (pagesEach > 1)
                QVERIFY(pdfText(file, pagesEach).contains(QStringLiteral("第 %1 页 共 %1 页").arg(pagesEach)));
            for (int page = 1; page <= pagesEach; ++page) {
                const QByteArray image = pageImage(file, page, m_dir.path());
                // The size check makes sure a render took place. Two failed renders would both
                // read as empty and compare equal.
                QVERIFY(image.size() > 1000);
                // Page page of letter k is page (k-1)*pagesEach+page of the whole run: bank letter
                // 3, page 2 is page 6.
                QVERIFY2(image == pageImage(whole, (k - 1) * pagesEach + page, m_dir.path()),
                         qPrintable(QStringLiteral("%1 page %2").arg(expected[k - 1]).arg(page)));
            }
            // The PDF's Title property, read through the test support.
            const QString title = pdfInfo(file, QStringLiteral("Title"));
            QVERIFY2(title.contains(number(k)), qPrintable(title));
            QVERIFY(title.contains(addressees[k - 1]));
            QVERIFY(title.contains(QStringLiteral("2025年12月31日")));
            QVERIFY(title.contains(QStringLiteral("衡信会计师事务所（示范）")));
        }
    }

    // Envelopes beside their letters, each its own one-page file, listed too.
    void withEnvelopes()
    {
        const QString folder = m_dir.filePath(QStringLiteral("with-envelopes"));
        const Outcome o = runCli({"letters", demo(), "--kind", "bank", "--split-to", folder, "--with-envelopes"});
        QCOMPARE(o.exitCode, 0);
        // Three letters and three envelopes make 6 PDFs.
        QVERIFY2(o.out.contains(QStringLiteral("已写出 6 个PDF文件")), qPrintable(o.out));
        QStringList files;
        QStringList numbers;
        QStringList addressees;
        for (int k = 1; k <= 3; ++k) {
            const QString stem = number(k) + u'_' + demoBanks[k - 1];
            // Each envelope follows its letter in the list and in the manifest, under the same
            // number and addressee, with the suffix _信封.
            files << stem + QStringLiteral(".pdf") << stem + QStringLiteral("_信封.pdf");
            numbers << number(k) << number(k);
            addressees << demoBanks[k - 1] << demoBanks[k - 1];
        }
        checkManifest(folder, numbers, addressees, files);
        // 6 PDFs and the manifest.
        QCOMPARE(filesIn(folder).size(), 7);
        for (int k = 1; k <= 3; ++k) {
            // Index 2k-1 is letter k's envelope, since files alternate letter, envelope.
            const QString envelope = QDir(folder).filePath(files[2 * k - 1]);
            QCOMPARE(pdfPages(envelope), 1);
            const QString text = pdfText(envelope);
            QVERIFY2(text.contains(demoBanks[k - 1]), qPrintable(text));
            // k % 3 wraps around: for k = 3 it checks that the first bank's name is absent.
            QVERIFY(!text.contains(demoBanks[k % 3]));
            QVERIFY(pdfInfo(envelope, QStringLiteral("Title")).startsWith(QStringLiteral("信封 ") + number(k)));
        }
    }

    // A balance whose counterparty is not in the master gets no envelope:
    // its letter goes out alone, the others keep theirs.
    void letterWithoutEnvelope()
    {
        // ClientID 42 is given to one balance; in this run that is the letter numbered 0006, as
        // the checks below show.
        const QString set =
            demoWith(m_dir.filePath(QStringLiteral("no-master.cfz")), "UPDATE ARAP SET ClientID = 42 WHERE ARAPID = 8;");
        QVERIFY(!set.isEmpty());
        QTemporaryDir out;
        const Outcome o = runCli({"letters", set, "--kind", "receivable", "--split-to", out.path(), "--with-envelopes"});
        QCOMPARE(o.exitCode, 0);
        const QStringList files = filesIn(out.path());
        // 10 letters, 9 envelopes and the manifest make 20.
        QCOMPARE(files.size(), 20); // 10 letters, 9 envelopes, the manifest
        QVERIFY(files.contains(QStringLiteral("0006_新岸电子科技有限公司.pdf")));
        QVERIFY(!files.contains(QStringLiteral("0006_新岸电子科技有限公司_信封.pdf")));
        // The next letter's envelope is still written and names its own addressee.
        const QString envelope = out.filePath(QStringLiteral("0007_星原工业自动化有限公司_信封.pdf"));
        QVERIFY(files.contains(QFileInfo(envelope).fileName()));
        QVERIFY(pdfText(envelope).contains(QStringLiteral("星原工业自动化有限公司")));
    }

    // A second run replaces the files it writes and nothing else: the same
    // names, a manifest that matches the new files, no temporary file left,
    // a file of the user's untouched.
    void secondRunReplaces()
    {
        const QString folder = m_dir.filePath(QStringLiteral("again"));
        QCOMPARE(runCli({"letters", demo(), "--kind", "receivable", "--split-to", folder}).exitCode, 0);
        const QStringList first = filesIn(folder);
        // A file of the user's own, which the second run must leave as it is.
        const QString mine = QDir(folder).filePath(QStringLiteral("备注.txt"));
        {
            QFile f(mine);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("mine");
        }
        // An earlier letter file changed by hand is replaced whole.
        const QString letter = QDir(folder).filePath(QStringLiteral("0004_华岳电气设备有限公司.pdf"));
        {
            QFile f(letter);
            // The letter file is truncated to a few bytes that are no PDF.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("damaged");
        }
        QCOMPARE(runCli({"letters", demo(), "--kind", "receivable", "--split-to", folder}).exitCode, 0);
        QStringList expected = first;
        expected << QStringLiteral("备注.txt");
        expected.sort();
        // The same names plus the user's file: nothing added, nothing deleted, no temporary file
        // left.
        QCOMPARE(filesIn(folder), expected);
        QCOMPARE(AccountSetFixture::fileBytes(mine), QByteArray("mine"));
        // One page again, so the damaged file was replaced whole, not patched.
        QCOMPARE(pdfPages(letter), 1);
        QStringList numbers;
        QStringList pdfs;
        for (int k = 1; k <= 10; ++k) {
            numbers << number(k);
            pdfs << number(k) + u'_' + demoNames[k - 1] + QStringLiteral(".pdf");
        }
        // The hashes must match the files of the second run.
        checkManifest(folder, numbers, demoNames, pdfs);
    }

    // Addressees that no file system takes as they are, and names that meet.
    void awkwardAddressees_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("files");     // among the files written
        QTest::addColumn<QStringList>("addressees"); // as the manifest lists them, in the same order
        QTest::newRow("slash, colon, quote and comma")
            << "UPDATE ARAP SET ClientName = '甲方/乙方:\"贸易\",有限公司' WHERE ARAPID = 1;"
            << QStringList{"0001_甲方_乙方__贸易_,有限公司.pdf"} << QStringList{"甲方/乙方:\"贸易\",有限公司"};
        QTest::newRow("every refused character")
            << "UPDATE ARAP SET ClientName = 'a\\b*c?d<e>f|g' || char(9) || 'h' || char(10) || 'i' WHERE ARAPID = 1;"
            << QStringList{"0001_a_b_c_d_e_f_g_h_i.pdf"}
            << QStringList{QStringLiteral("a\\b*c?d<e>f|g\th\ni")};
        QTest::newRow("same number and name")
            << "UPDATE ARAP SET \"No\" = '0003', ClientName = '同名贸易有限公司' WHERE ARAPID IN (2, 3);"
            << QStringList{"0003_同名贸易有限公司.pdf", "0003_同名贸易有限公司_2.pdf"}
            << QStringList{"同名贸易有限公司", "同名贸易有限公司"};
        QTest::newRow("same name, other numbers")
            << "UPDATE ARAP SET ClientName = '同名贸易有限公司' WHERE ARAPID IN (5, 6);"
            << QStringList{"0008_同名贸易有限公司.pdf", "0009_同名贸易有限公司.pdf"}
            << QStringList{"同名贸易有限公司", "同名贸易有限公司"};
        QTest::newRow("names that differ in case only")
            << "UPDATE ARAP SET \"No\" = 'A1', ClientName = 'Acme' WHERE ARAPID = 2;"
               "UPDATE ARAP SET \"No\" = 'a1', ClientName = 'ACME' WHERE ARAPID = 3;"
            << QStringList{"A1_Acme.pdf", "a1_ACME_2.pdf"} << QStringList{"Acme", "ACME"};
        QTest::newRow("dots and spaces at the ends")
            << "UPDATE ARAP SET \"No\" = '..', ClientName = '隐藏公司. .' WHERE ARAPID = 1;"
            << QStringList{"__隐藏公司_.pdf"} << QStringList{"隐藏公司. ."};
        QTest::newRow("no number")
            << "UPDATE ARAP SET \"No\" = '' WHERE ARAPID = 1;" << QStringList{"东海精密铸造有限公司.pdf"}
            << QStringList{"东海精密铸造有限公司"};
        QTest::newRow("long Latin name: 120 characters")
            << "UPDATE ARAP SET ClientName = printf('%.*c', 114, 'A') || '😀😀' WHERE ARAPID = 1;"
            << QStringList{QStringLiteral("0001_") + QString(114, u'A') + QStringLiteral("😀.pdf")}
            << QStringList{QString(114, u'A') + QStringLiteral("😀😀")};
        QTest::newRow("long Chinese name: 200 bytes")
            << "UPDATE ARAP SET ClientName = replace(printf('%.*c', 100, 'x'), 'x', '长') WHERE ARAPID = 1;"
            << QStringList{QStringLiteral("0001_") + QString(65, u'长') + QStringLiteral(".pdf")}
            << QStringList{QString(100, u'长')};
    }

    void awkwardAddressees()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, files);
        QFETCH(QStringList, addressees);
        // Each row reuses awkward.cfz. demoWith removes the previous copy, so earlier rows' SQL
        // does not carry over.
        const QString set = demoWith(m_dir.filePath(QStringLiteral("awkward.cfz")), sql);
        QVERIFY(!set.isEmpty());
        QTemporaryDir out;
        const Outcome o = runCli({"letters", set, "--kind", "receivable", "--split-to", out.path()});
        QCOMPARE(o.exitCode, 0);
        const QStringList written = filesIn(out.path());
        // Even clashing names give distinct files, so none is lost: 10 letters and the manifest.
        QCOMPARE(written.size(), 11); // every letter a file of its own, and the manifest
        QString problem;
        const std::vector<QStringList> rows = readManifest(out.filePath("清单.csv"), &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        for (int k = 0; k < files.size(); ++k) {
            QVERIFY2(written.contains(files[k]), qPrintable(written.join(u'\n')));
            // 255 bytes is the usual limit of a file name on common file systems.
            QVERIFY(files[k].toUtf8().size() <= 255);
            // The manifest row is found by its file-name column, since the rows of the table are
            // not in manifest order.
            const auto row = std::find_if(rows.begin(), rows.end(),
                                          [&](const QStringList &r) { return r.value(2) == files[k]; });
            QVERIFY(row != rows.end());
            QCOMPARE(row->value(1), addressees[k]);
            QCOMPARE(row->value(3), sha256(out.filePath(files[k])));
            // The letter's text shows the name with its tabs and line breaks laid out, so only its
            // first word is sought. "a\b*c?d<e>f|g\th\ni" simplifies to "a\b*c?d<e>f|g h i" and
            // yields "a\b*c?d<e>f|g".
            QVERIFY(pdfText(out.filePath(files[k])).contains(QString(addressees[k]).left(20).simplified().section(u' ', 0, 0)));
        }
    }

    // The name rules themselves, where the account set cannot hold the case.
    void baseName_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("addressee");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "0001" << "甲方贸易有限公司" << "0001_甲方贸易有限公司";
        // Control characters such as 0x01 and 0x7F each become an underscore.
        QTest::newRow("control characters") << "0001" << QStringLiteral("甲\x01乙\x7f丙") << "0001_甲_乙_丙";
        // With no number and a blank addressee, the name falls back to 询证函.
        QTest::newRow("nothing") << "" << "  " << "询证函";
        // CON is a reserved device name on Windows, so a trailing underscore is added.
        QTest::newRow("device name") << "" << "CON" << "CON_";
        // 119 x's and an emoji make 120 characters: the pair is kept whole, not cut in half.
        QTest::newRow("cut between a surrogate pair")
            << "" << QString(119, u'x') + QStringLiteral("😀") << QString(119, u'x') + QStringLiteral("😀");
        // The emoji would be the 121st character, so the cut drops it whole.
        QTest::newRow("cut before a surrogate pair")
            << "" << QString(120, u'x') + QStringLiteral("😀") << QString(120, u'x');
    }

    void baseName()
    {
        QFETCH(QString, number);
        QFETCH(QString, addressee);
        QFETCH(QString, name);
        // A pure function of number and addressee, tested without running the CLI.
        QCOMPARE(LetterSplit::baseName(number, addressee), name);
    }

    void wrongUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString d = demo();
        const QString folder = m_dir.filePath(QStringLiteral("never"));
        // Every row uses a folder name that must never be created; wrongUsage checks that.
        QTest::newRow("both outputs") << QStringList{"letters", d, "--kind", "bank", "--out", "x.pdf", "--split-to", folder}
                                      << "--out 与 --split-to 只能给出其中一个";
        QTest::newRow("no output") << QStringList{"letters", d, "--kind", "bank"} << "缺少 --out";
        QTest::newRow("envelopes without a folder")
            << QStringList{"letters", d, "--kind", "bank", "--out", "x.pdf", "--with-envelopes"}
            << "--with-envelopes 只能与 --split-to 同用";
        QTest::newRow("envelope flag twice")
            << QStringList{"letters", d, "--kind", "bank", "--split-to", folder, "--with-envelopes", "--with-envelopes"}
            << "只能给出一次";
        QTest::newRow("split envelopes") << QStringList{"envelopes", d, "--kind", "bank", "--split-to", folder}
                                         << "--split-to 只用于 letters";
    }

    void wrongUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Outcome o = runCli(args);
        // Usage errors exit with 2; run failures in folderRefused exit with 1.
        QCOMPARE(o.exitCode, 2);
        // The reason stands on the first line of stderr. The usage text that follows must mention
        // --split-to FOLDER.
        QVERIFY2(o.err.section(u'\n', 0, 0).contains(message), qPrintable(o.err));
        QVERIFY(o.err.contains(QStringLiteral("--split-to FOLDER")));
        // x.pdf is relative to the working directory; a refused command must not write it.
        QVERIFY(!QFile::exists(QStringLiteral("x.pdf")));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("never"))));
    }

    // Folders that cannot be made or written: exit 1, the reason, nothing left.
    void folderRefused()
    {
        const QString plain = m_dir.filePath(QStringLiteral("plain.txt"));
        {
            QFile f(plain);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("text");
        }
        // Below a regular file no one can make a folder, not even root.
        Outcome o = runCli({"letters", demo(), "--kind", "receivable", "--split-to", plain + QStringLiteral("/sub")});
        // A folder that cannot be made gives exit 1, with no output on stdout.
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(o.err.contains(QStringLiteral("无法建立文件夹")), qPrintable(o.err));
        QVERIFY(o.out.isEmpty());
        // The file in the way is left unchanged.
        QCOMPARE(AccountSetFixture::fileBytes(plain), QByteArray("text"));

        // Here the path names an existing regular file rather than a folder.
        o = runCli({"letters", demo(), "--kind", "receivable", "--split-to", plain});
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(o.err.contains(QStringLiteral("不是文件夹")), qPrintable(o.err));
        QCOMPARE(AccountSetFixture::fileBytes(plain), QByteArray("text"));

        // Nothing to write: no folder made.
        auto empty = LetterTestSupport::openAccountSet(m_dir.filePath(QStringLiteral("none.cfz")), {"engagement"});
        // Releases the fresh account set so the CLI opens a file already written out. It has no
        // balances, so there is no letter to write.
        empty.reset();
        const QString folder = m_dir.filePath(QStringLiteral("not-made"));
        o = runCli({"letters", m_dir.filePath("none.cfz"), "--kind", "receivable", "--split-to", folder});
        QCOMPARE(o.exitCode, 1);
        QVERIFY(o.err.contains(QStringLiteral("没有要生成的询证函")));
        // With nothing to write, the target folder is not even created.
        QVERIFY(!QFileInfo::exists(folder));
    }

    // A file that cannot be written (a folder in its place) names its letter.
    void letterThatCannotBeWritten()
    {
        const QString folder = m_dir.filePath(QStringLiteral("blocked"));
        // A folder under letter 0003's file name makes writing that one file fail.
        QVERIFY(QDir().mkpath(QDir(folder).filePath(QStringLiteral("0003_北辰钢材贸易有限公司.pdf"))));
        const Outcome o = runCli({"letters", demo(), "--kind", "receivable", "--split-to", folder});
        QCOMPARE(o.exitCode, 1);
        // The error names the letter by number and addressee.
        QVERIFY2(o.err.contains(QStringLiteral("编号 0003（北辰钢材贸易有限公司）的询证函没有写出")), qPrintable(o.err));
        // The letters before it are out; those written beside it (on another
        // core) stay too; each file whole, no manifest, nothing temporary.
        const QStringList files = filesIn(folder);
        QVERIFY(files.contains(QStringLiteral("0001_东海精密铸造有限公司.pdf")));
        QVERIFY(files.contains(QStringLiteral("0002_临川涂料化工有限公司.pdf")));
        // Only .pdf files remain, so there is no manifest and no temporary file. Each has one
        // page, so none was left half-written.
        for (const QString &f : files) {
            QVERIFY2(f.endsWith(QStringLiteral(".pdf")), qPrintable(f));
            QCOMPARE(pdfPages(QDir(folder).filePath(f)), 1);
        }
    }
};

// Test entry point from the test support; the moc include below supplies the Q_OBJECT code.
TAVO_TEST_MAIN(TestLetterSplit)
#include "tst_lettersplit.moc"
