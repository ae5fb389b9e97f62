// Ledgers in old Excel workbooks (.xls) and the one door every ledger file
// goes through, which picks the reader by what the file holds: a workbook
// saved by LibreOffice in the Excel 97–2003 format (tests/import/fixtures, see
// the README there), copies of it damaged or made hostile, and files whose
// names lie about what they are.
#include "import/CsvReader.h"
#include "import/LedgerReader.h"
#include "import/XlsReader.h"
#include "import/XlsxReader.h"
#include "TestSupport.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>

namespace {

using Rows = std::vector<QStringList>;

QString rowsText(const Rows &rows)
{
    QStringList lines;
    for (const QStringList &row : rows)
        lines << QLatin1Char('[') + row.join(QLatin1String("|")) + QLatin1Char(']');
    return lines.join(u'\n');
}

QByteArray fixture(const QString &name = QStringLiteral("ledger.xls"))
{
    QFile f(TestSupport::testData(QStringLiteral("import/fixtures/") + name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The cells of ledger.xls, sheet by sheet.
Rows ledgerRows(int sheet)
{
    if (sheet == 0)
        return {
            {u"单位名称"_qs, u"地址"_qs, u"邮编"_qs, u"应收余额"_qs, u"日期"_qs},
            {u"北京甲贸易有限公司"_qs, u"北京市朝阳区建国路 1 号"_qs, u"100020"_qs, u"1234.5"_qs, u"2024-03-31"_qs},
            {u"上海乙科技股份有限公司"_qs, u"上海市浦东新区"_qs, u"200120"_qs, u"-56789.01"_qs, u"2023-12-31"_qs},
            {},
            {u"广州丙公司"_qs, u""_qs, u""_qs, u"1000000"_qs, u"2024-01-15"_qs},
            // C6 holds TRUE: freexl does not hand booleans on, the cell is empty.
            {u"0.1"_qs, u"123456789012.34"_qs, u""_qs, u""_qs, u"14:05:09"_qs},
        };
    return {
        {u"开户行"_qs, u"账号"_qs},
        {u"工商银行北京分行"_qs, u"0200001234567890123"_qs},
        {u""_qs, u""_qs, u"7"_qs},
    };
}

// The cells of empty-text.xls (see the README of the fixtures): the first
// sheet every kind of cell freexl reports, the second forty rows whose texts
// fill a string table of three records.
Rows emptyTextRows(int sheet)
{
    if (sheet == 0)
        return {
            {u"甲公司"_qs, u"100"_qs},
            {u"乙公司"_qs, u"1234.5"_qs, u"2024-03-31"_qs, u"14:05:09"_qs, u"2024-01-15"_qs},
            {u""_qs, u""_qs, u"丙公司"_qs, u"-56789.01"_qs},
            {},
            {u"丁公司"_qs, u""_qs, u"7"_qs},
        };
    QString longNote;
    for (int i = 0; i < 750; ++i)
        longNote += u"备注%1"_qs.arg(i, 4, 10, QLatin1Char('0'));
    Rows rows;
    for (int i = 1; i <= 40; ++i) {
        QStringList row{QString::number(i), u"第%1号往来单位有限公司"_qs.arg(i)};
        if (i == 20)
            row << longNote;
        else if (i % 7 != 0)
            row << u"note-%1"_qs.arg(i);
        rows.push_back(row);
    }
    return rows;
}

// ledger.xls with one of its records, found by its bytes (type, length,
// data) and standing whole in the file, replaced by others and a padding
// record (type 0x0868, which nothing reads) that keeps the stream's length.
QByteArray replacingRecord(const QByteArray &record, const QByteArray &with)
{
    QByteArray bytes = fixture();
    const qsizetype at = bytes.indexOf(record);
    const qsizetype pad = record.size() - with.size() - 4;
    if (at < 0 || bytes.indexOf(record, at + 1) >= 0 || pad < 0)
        return {};
    QByteArray padding("\x68\x08", 2);
    padding.append(char(pad & 0xFF)).append(char(pad >> 8)).append(QByteArray(pad, '\0'));
    return bytes.replace(at, record.size(), with + padding);
}

void putLE(QByteArray &bytes, qsizetype at, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// The fixture with its first sheet's DIMENSIONS record (type 0x0200, 14
// bytes: first row, row past the last, first column, column past the last)
// claiming other bounds. The cells stay where they are.
QByteArray claiming(quint32 rows, quint16 columns)
{
    QByteArray bytes = fixture();
    const qsizetype at = bytes.indexOf(QByteArrayLiteral("\x00\x02\x0E\x00"));
    if (at < 0)
        return {};
    putLE(bytes, at + 8, rows, 4);
    putLE(bytes, at + 14, columns, 2);
    return bytes;
}

// The fixture with a FILEPASS record (0x002F), the mark of a workbook
// encrypted with a password, in place of its WRITEACCESS record (0x005C, 112
// bytes), so that the stream keeps its length.
QByteArray withPassword()
{
    QByteArray bytes = fixture();
    const qsizetype at = bytes.indexOf(QByteArrayLiteral("\x5C\x00\x70\x00"));
    if (at < 0)
        return {};
    putLE(bytes, at, 0x002F, 2);
    return bytes;
}

// The fixture with its stream renamed from "Workbook": a compound file
// without a workbook in it, as an encrypted .xlsx or a Word document is.
QByteArray withoutWorkbookStream()
{
    QByteArray bytes = fixture();
    const QByteArray name("W\0o\0r\0k\0b\0o\0o\0k\0", 16);
    const qsizetype at = bytes.indexOf(name);
    if (at < 0)
        return {};
    bytes[at] = 'X';
    return bytes;
}

} // namespace

class TestXlsFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(fixture().size() > 4096); }

    // Every sheet of the fixture, cell by cell: texts, whole numbers, a
    // decimal in a money format, a negative number, a number too large for
    // an int, dates (a date with a time keeps the day), a clock time, a
    // blank row kept, rows as long as their last value.
    void fixtureSheets_data()
    {
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Rows>("rows");

        QTest::newRow("first sheet") << 0 << u"往来余额"_qs << ledgerRows(0);
        QTest::newRow("second sheet") << 1 << u"银行账户"_qs << ledgerRows(1);
    }

    void fixtureSheets()
    {
        QFETCH(int, sheet);
        QFETCH(QString, name);
        QFETCH(Rows, rows);

        // Read as the user reads it, through the door for every ledger file,
        // and straight from the .xls reader: the same.
        const QString path = TestSupport::testData(QStringLiteral("import/fixtures/ledger.xls"));
        const Result<LedgerWorkbook> r = LedgerReader::readFile(path);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(r->sheetNames(), (QStringList{u"往来余额"_qs, u"银行账户"_qs}));
        const LedgerTable &table = r->sheets[size_t(sheet)];
        QCOMPARE(table.sheetName, name);
        QCOMPARE(rowsText(table.rows), rowsText(rows));
        QVERIFY(table.merges.empty());

        const Result<LedgerWorkbook> direct = XlsReader::readFile(path);
        QVERIFY2(direct.ok(), qPrintable(direct.errorText()));
        QCOMPARE(rowsText(direct->sheets[size_t(sheet)].rows), rowsText(rows));
    }

    // An empty text is a cell like any other. libfreexl refuses a workbook
    // that holds one anywhere (it takes it for a crafted file); the reader
    // mends a copy for it, which it removes again. Read whole, by names and
    // by sheet: the same.
    void emptyTexts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<Rows>("rows");

        const QByteArray saved = fixture(u"empty-text.xls"_qs);
        const QStringList savedNames{u"往来"_qs, u"名单"_qs};
        QTest::newRow("empty texts, saved by LibreOffice: every kind of cell") << saved << savedNames << 0 << emptyTextRows(0);
        QTest::newRow("empty texts, saved by LibreOffice: a long text over three records")
            << saved << savedNames << 1 << emptyTextRows(1);

        const QStringList names{u"往来余额"_qs, u"银行账户"_qs};
        // B6, 123456789012.34 (NUMBER, 0x0203), becomes a text cell (LABEL,
        // 0x0204) without characters.
        Rows blankB6 = ledgerRows(0);
        blankB6[5][1].clear();
        QTest::newRow("a text cell without characters")
            << replacingRecord(QByteArray::fromHex("03020e00050001000f000a57141a99be3c42"),
                               QByteArray::fromHex("04020900050001000f00000000"))
            << names << 0 << blankB6;
        // The number format #,##0.00 (FORMAT, 0x041E) of 1234.5 becomes an
        // empty one.
        QTest::newRow("an empty number format")
            << replacingRecord(QByteArray::fromHex("1e040d00a500080000232c2323302e3030"),
                               QByteArray::fromHex("1e040500a500000000"))
            << names << 0 << ledgerRows(0);
        // The second sheet (BOUNDSHEET, 0x0085) loses its name.
        QTest::newRow("a sheet without a name")
            << replacingRecord(QByteArray::fromHex("85001000a709000000000401f6944c88268d3762"),
                               QByteArray::fromHex("85000800a709000000000001"))
            << QStringList{u"往来余额"_qs, u""_qs} << 1 << ledgerRows(1);
    }

    void emptyTexts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        QFETCH(int, sheet);
        QFETCH(Rows, rows);
        QVERIFY(!bytes.isEmpty());
        const QString path = write(QStringLiteral("empty.xls"), bytes);
        QVERIFY(!path.isEmpty());

        // The mended copy goes where temporary files go, and goes away.
        QTemporaryDir temporary(m_dir.filePath(QStringLiteral("tmp-XXXXXX")));
        QVERIFY(temporary.isValid());
        const QByteArray oldTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        const Result<LedgerWorkbook> all = LedgerReader::readFile(path);
        const Result<QStringList> read = XlsReader::readSheetNames(path);
        const Result<LedgerTable> one = XlsReader::readSheet(path, sheet);
        qputenv("TMPDIR", oldTemporary);
        QCOMPARE(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

        QVERIFY2(all.ok(), qPrintable(all.errorText()));
        QCOMPARE(all->sheetNames(), names);
        QCOMPARE(rowsText(all->sheets[size_t(sheet)].rows), rowsText(rows));
        QVERIFY2(read.ok(), qPrintable(read.errorText()));
        QCOMPARE(*read, names);
        QVERIFY2(one.ok(), qPrintable(one.errorText()));
        QCOMPARE(one->sheetName, names[sheet]);
        QCOMPARE(rowsText(one->rows), rowsText(rows));
    }

    // The name of a file says nothing about what it holds.
    void readerByContent_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<QString>("firstCell");
        QTest::addColumn<QString>("secondRowLastCell");

        QTest::newRow("an .xlsx named .csv") << u"xlsx"_qs << u"明细.csv"_qs << QStringList{u"应收"_qs}
                                             << u"客户"_qs << u"1234.5"_qs;
        QTest::newRow("an .xls named .xlsx") << u"xls"_qs << u"明细.xlsx"_qs
                                             << QStringList{u"往来余额"_qs, u"银行账户"_qs} << u"单位名称"_qs
                                             << u"2024-03-31"_qs;
        QTest::newRow("a text table named .xls") << u"csv"_qs << u"明细.xls"_qs << QStringList{u"明细"_qs}
                                                 << u"客户"_qs << u"1,234.50"_qs;
        QTest::newRow("a text table named after a date") << u"csv"_qs << u"往来.2024.12.csv"_qs
                                                         << QStringList{u"往来.2024.12"_qs} << u"客户"_qs
                                                         << u"1,234.50"_qs;
        QTest::newRow("an .xlsx without an extension") << u"xlsx"_qs << u"ledger"_qs << QStringList{u"应收"_qs}
                                                       << u"客户"_qs << u"1234.5"_qs;
    }

    void readerByContent()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QStringList, sheets);
        QFETCH(QString, firstCell);
        QFETCH(QString, secondRowLastCell);

        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        if (kind == u"xlsx") {
            lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
            QVERIFY(wb);
            lxw_worksheet *ws = workbook_add_worksheet(wb, "应收");
            worksheet_write_string(ws, 0, 0, "客户", nullptr);
            worksheet_write_string(ws, 1, 0, "甲公司", nullptr);
            worksheet_write_number(ws, 1, 1, 1234.5, nullptr);
            QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
        } else if (kind == u"xls") {
            QVERIFY(!write(name, fixture()).isEmpty());
        } else {
            QVERIFY(!write(name, u"客户,余额\r\n甲公司,\"1,234.50\"\r\n"_qs.toUtf8()).isEmpty());
        }
        const Result<LedgerWorkbook> r = LedgerReader::readFile(path);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(r->sheetNames(), sheets);
        const LedgerTable &first = r->sheets[0];
        QCOMPARE(first.cell(0, 0), firstCell);
        QCOMPARE(first.rows[1].constLast(), secondRowLastCell);
    }

    void fileFilter()
    {
        QCOMPARE(LedgerReader::fileFilter(), u"表格文件 (*.xlsx *.xlsm *.xls *.csv *.txt);;所有文件 (*)"_qs);
    }

    // Damaged, encrypted and hostile workbooks stop with a message; none is
    // read in part. Limits are lowered so that the fixture meets them.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");

        const QByteArray whole = fixture();
        const QByteArray signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
        const QString broken = u"不是 Excel 97–2003 工作簿，或文件已损坏："_qs;
        QTest::newRow("cut off in the middle") << whole.left(3000) << broken;
        QTest::newRow("cut off before the last sheet") << whole.left(5000) << broken;
        QTest::newRow("a compound file header and nothing else") << signature + QByteArray(600, '\0') << broken;
        QByteArray garbage = signature;
        for (int i = 0; i < 4000; ++i)
            garbage.append(char((i * 7919 + 13) % 251));
        QTest::newRow("the signature, then noise") << garbage << broken;
        // Found by the fuzz target: libfreexl frees memory it never
        // allocated and, in a plain build, dies of a segmentation fault.
        QTest::newRow("a file that crashes freexl") << fixture(u"crashes-freexl.xls"_qs) << broken;
        QTest::newRow("no workbook in the compound file") << withoutWorkbookStream() << u"文件中没有 Excel 工作簿"_qs;
        QTest::newRow("encrypted with a password") << withPassword() << u"设有打开密码"_qs;
        QTest::newRow("a sheet claiming a billion rows") << claiming(1'000'000'000, 5) << u"大得不合常理"_qs;
        QTest::newRow("a sheet claiming all rows and columns") << claiming(0xFFFFFFFF, 0xFFFF) << u"大得不合常理"_qs;
        QTest::newRow("a sheet claiming more rows than allowed") << claiming(100'000, 5) << u"文件的行太多：超过 50 行"_qs;
        QTest::newRow("a sheet claiming more columns than allowed") << claiming(6, 0xFFFF) << u"文件的列太多：超过 20 列"_qs;
        QTest::newRow("more cells than allowed") << claiming(45, 5) << u"文件的单元格太多：超过 200 个"_qs;
        QTest::newRow("too large a file") << whole + QByteArray(8 * 1024, '\0') << u"文件太大"_qs;
    }

    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QVERIFY(!bytes.isEmpty());
        LedgerLimits limits;
        limits.maxRows = 50;
        limits.maxColumns = 20;
        limits.maxCells = 200;
        limits.maxInputBytes = 12 * 1024;
        const QString path = write(QStringLiteral("refused.xls"), bytes);
        QVERIFY(!path.isEmpty());
        const Result<LedgerWorkbook> r = LedgerReader::readFile(path, limits);
        QVERIFY(!r.ok());
        QVERIFY2(r.errorText().contains(message), qPrintable(r.errorText()));
    }

    // The fixture just inside the limits reads; a cell longer than allowed
    // names its row.
    void limitsAtTheEdge()
    {
        const QString path = write(QStringLiteral("edge.xls"), fixture());
        LedgerLimits limits;
        limits.maxRows = 6;
        limits.maxColumns = 5;
        limits.maxCells = 6 * 5 + 3 * 3;
        limits.maxFieldChars = 19; // the account number
        limits.maxInputBytes = fixture().size();
        const Result<LedgerWorkbook> r = XlsReader::readFile(path, limits);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(r->sheets.size(), size_t(2));

        // "北京市朝阳区建国路 1 号" has 13.
        limits.maxFieldChars = 12;
        const Result<LedgerWorkbook> tooLong = XlsReader::readFile(path, limits);
        QVERIFY(!tooLong.ok());
        QCOMPARE(tooLong.errorText(), LedgerFile::tooLongField(2, 12));

        limits.maxFieldChars = 19;
        limits.maxCells -= 1;
        const Result<LedgerWorkbook> tooMany = XlsReader::readFile(path, limits);
        QVERIFY(!tooMany.ok());
        QCOMPARE(tooMany.errorText(), LedgerFile::tooManyCells(limits.maxCells));

        // The text of all cells together has its cap too: one string table
        // entry may stand in any number of cells.
        limits.maxCells += 1;
        limits.maxPartBytes = 300;
        const Result<LedgerWorkbook> tooMuchText = XlsReader::readFile(path, limits);
        QVERIFY(!tooMuchText.ok());
        QVERIFY2(tooMuchText.errorText().contains(u"工作簿中的文字超过 1 KB"_qs), qPrintable(tooMuchText.errorText()));
    }

    // Only a regular file is read. A pipe would keep the reader waiting
    // for a writer, /dev/zero would never end; both, and a folder, are
    // refused before they are opened, through the door and by each reader.
    // A link to a file is the file.
    void notARegularFile_data()
    {
        QTest::addColumn<QString>("path");
        const QString fifo = m_dir.filePath(QStringLiteral("ledger.fifo"));
        if (!QFile::exists(fifo))
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QTest::newRow("a pipe") << fifo;
        QTest::newRow("a device") << u"/dev/zero"_qs;
        QTest::newRow("a folder") << m_dir.path();
    }

    void notARegularFile()
    {
        QFETCH(QString, path);
        const QString message = u"“%1”不是普通的文件（而是文件夹、设备或管道等），无法读入。"_qs.arg(QDir::toNativeSeparators(path));
        const std::vector<std::function<QString()>> readers{
            [&] { return LedgerReader::readFile(path).errorText(); },
            [&] { return LedgerReader::readSheetNames(path).errorText(); },
            [&] { return LedgerReader::readSheet(path, 0).errorText(); },
            [&] { return XlsReader::readFile(path).errorText(); },
            [&] { return XlsxReader::readFile(path).errorText(); },
            [&] { return CsvReader::readFile(path).errorText(); },
        };
        for (const auto &read : readers)
            QCOMPARE(read(), message);
    }

    void linkToAFile()
    {
        const QString link = m_dir.filePath(QStringLiteral("link.xls"));
        QFile::remove(link);
        QVERIFY(QFile::link(TestSupport::testData(QStringLiteral("import/fixtures/ledger.xls")), link));
        const Result<LedgerWorkbook> r = LedgerReader::readFile(link);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(r->sheetNames(), (QStringList{u"往来余额"_qs, u"银行账户"_qs}));
    }

    // The names first, then one sheet by its place: the same names and cells
    // as reading every sheet, for each kind of file. A chart sheet holds no
    // cells and is no sheet to choose.
    void sheetByPlace_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("xlsx") << u"xlsx"_qs << QStringList{u"封面"_qs, u"应收"_qs};
        QTest::newRow("xls") << u"xls"_qs << QStringList{u"往来余额"_qs, u"银行账户"_qs};
        QTest::newRow("text") << u"csv"_qs << QStringList{u"place"_qs};
    }

    void sheetByPlace()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, names);
        const QString path = m_dir.filePath(u"place."_qs + kind);
        QFile::remove(path);
        if (kind == u"xlsx") {
            lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
            QVERIFY(wb);
            workbook_add_chartsheet(wb, "图表");
            worksheet_write_string(workbook_add_worksheet(wb, "封面"), 0, 0, "往来明细", nullptr);
            lxw_worksheet *ws = workbook_add_worksheet(wb, "应收");
            worksheet_write_string(ws, 0, 0, "客户", nullptr);
            worksheet_write_number(ws, 1, 1, 1234.5, nullptr);
            QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
        } else if (kind == u"xls") {
            QVERIFY(!write(QStringLiteral("place.xls"), fixture()).isEmpty());
        } else {
            QVERIFY(!write(QStringLiteral("place.csv"), "客户,余额\n甲公司,1\n").isEmpty());
        }
        const Result<LedgerWorkbook> all = LedgerReader::readFile(path);
        QVERIFY2(all.ok(), qPrintable(all.errorText()));
        QCOMPARE(all->sheetNames(), names);
        const Result<QStringList> read = LedgerReader::readSheetNames(path);
        QVERIFY2(read.ok(), qPrintable(read.errorText()));
        QCOMPARE(*read, names);
        for (int sheet = 0; sheet < names.size(); ++sheet) {
            const Result<LedgerTable> one = LedgerReader::readSheet(path, sheet);
            QVERIFY2(one.ok(), qPrintable(one.errorText()));
            QCOMPARE(one->sheetName, names[sheet]);
            QVERIFY(!one->rows.empty());
            QCOMPARE(rowsText(one->rows), rowsText(all->sheets[size_t(sheet)].rows));
        }
        const Result<LedgerTable> beyond = LedgerReader::readSheet(path, int(names.size()));
        QVERIFY(!beyond.ok());
        QCOMPARE(beyond.errorText(), LedgerFile::noSuchSheet(int(names.size()), names.size()));
    }

    void missingFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("none.xls"));
        for (const Result<LedgerWorkbook> &r : {LedgerReader::readFile(path), XlsReader::readFile(path)}) {
            QVERIFY(!r.ok());
            QCOMPARE(r.errorText(), LedgerFile::cannotRead(path));
        }
    }
};

TAVO_TEST_MAIN(TestXlsFiles)
#include "tst_xlsfiles.moc"
