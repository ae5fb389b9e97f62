// Reading the files a client's ledger arrives in: text tables in the
// encodings and delimiters Excel writes, amounts as ledgers write them, and
// files built to break the readers, which must stop with a message.
#include "import/CsvReader.h"
#include "import/LedgerAmount.h"
#include "import/XlsxReader.h"
#include "TestSupport.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(CsvReader::Encoding)

namespace {

using Rows = std::vector<QStringList>;
using Parts = QList<QPair<QString, QByteArray>>;

// A zip of the parts given, each deflated as Excel stores it.
bool writeZip(const QString &path, const Parts &parts)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = true;
    for (const auto &[name, bytes] : parts) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip64(zf, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         Z_DEFLATED, Z_BEST_COMPRESSION, 1) == ZIP_OK
            && zipWriteInFileInZip(zf, bytes.constData(), unsigned(bytes.size())) == ZIP_OK
            && zipCloseFileInZip(zf) == ZIP_OK;
    }
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// The smallest workbook Excel's layout allows: one sheet, its XML given.
Parts workbookParts(const QByteArray &sheetXml, const QByteArray &sharedStrings = {})
{
    Parts parts{
        {u"_rels/.rels"_qs,
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
         "</Relationships>"},
        {u"xl/workbook.xml"_qs,
         "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"\xE6\x98\x8E\xE7\xBB\x86\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {u"xl/_rels/workbook.xml.rels"_qs,
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"/xl/worksheets/data.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"strings.xml\"/>"
         "</Relationships>"},
        {u"xl/worksheets/data.xml"_qs, sheetXml},
    };
    if (!sharedStrings.isEmpty())
        parts.append({u"xl/strings.xml"_qs, sharedStrings});
    return parts;
}

QByteArray sheetXml(const QByteArray &sheetData, const QByteArray &before = {})
{
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        + before + "<sheetData>" + sheetData + "</sheetData></worksheet>";
}

QString rowsText(const Rows &rows)
{
    QStringList lines;
    for (const QStringList &row : rows)
        lines << QLatin1Char('[') + row.join(QLatin1String("|")) + QLatin1Char(']');
    return lines.join(u'\n');
}

} // namespace

class TestLedgerFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

private slots:
    void csv_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<CsvReader::Encoding>("encoding");
        QTest::addColumn<QChar>("delimiter");
        QTest::addColumn<Rows>("rows");

        using E = CsvReader::Encoding;
        const Rows ledger{{u"科目"_qs, u"期末余额"_qs}, {u"应收账款"_qs, u"1,234.50"_qs}};
        const QString ledgerText = u"科目,期末余额\r\n应收账款,\"1,234.50\"\r\n"_qs;

        QTest::newRow("UTF-8 with a byte order mark") << ("\xEF\xBB\xBF" + ledgerText.toUtf8()) << E::Utf8 << QChar(u',') << ledger;
        QTest::newRow("UTF-8 without a mark") << ledgerText.toUtf8() << E::Utf8 << QChar(u',') << ledger;
        if (CsvReader::canDecodeGb18030()) {
            QStringEncoder gb("GB18030");
            const QByteArray bytes = gb.encode(ledgerText);
            QTest::newRow("GB18030 as Chinese Excel saves") << bytes << E::Gb18030 << QChar(u',') << ledger;
        }
        {
            QStringEncoder utf16(QStringEncoder::Utf16LE);
            const QByteArray bytes = "\xFF\xFE" + QByteArray(utf16.encode(u"科目\t期末余额\r\n应收账款\t1,234.50\r\n"_qs));
            QTest::newRow("Unicode text: UTF-16 with tabs") << bytes << E::Utf16LE << QChar(u'\t') << ledger;
        }
        QTest::newRow("tab-delimited, commas inside amounts")
            << u"科目\t期末余额\n应收账款\t1,234.50\n"_qs.toUtf8() << E::Utf8 << QChar(u'\t') << ledger;
        QTest::newRow("semicolons")
            << QByteArray("a;b;c\n1;2,5;3\n") << E::Utf8 << QChar(u';') << Rows{{"a", "b", "c"}, {"1", "2,5", "3"}};
        QTest::newRow("quoted line breaks and doubled quotes")
            << QByteArray("name,note\r\n\"A \"\"big\"\" one\",\"line 1\r\nline 2\"\r\n\"x,y\",\n")
            << E::Utf8 << QChar(u',') << Rows{{"name", "note"}, {"A \"big\" one", "line 1\r\nline 2"}, {"x,y", ""}};
        QTest::newRow("LF only, blank line kept, no final newline")
            << QByteArray("a,b\n\n c , d ") << E::Utf8 << QChar(u',') << Rows{{"a", "b"}, {}, {" c ", " d "}};
        QTest::newRow("a quote inside an unquoted field is text")
            << QByteArray("5\" pipe,2\n") << E::Utf8 << QChar(u',') << Rows{{"5\" pipe", "2"}};
        QTest::newRow("one column") << QByteArray("only\nvalues\n") << E::Utf8 << QChar(u',') << Rows{{"only"}, {"values"}};
        QTest::newRow("empty file") << QByteArray() << E::Utf8 << QChar(u',') << Rows{};
        QTest::newRow("the delimiter most lines agree on")
            << QByteArray("a,b;c,d\n1,2;3,4\n5,6;7,8\n") << E::Utf8 << QChar(u',') << Rows{{"a", "b;c", "d"}, {"1", "2;3", "4"}, {"5", "6;7", "8"}};
    }

    void csv()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(CsvReader::Encoding, encoding);
        QFETCH(QChar, delimiter);
        QFETCH(Rows, rows);

        const QString path = write(QStringLiteral("t.csv"), bytes);
        const Result<CsvReader::Text> r = CsvReader::readFile(path);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(int(r->encoding), int(encoding));
        QCOMPARE(r->delimiter, delimiter);
        QCOMPARE(rowsText(r->table.rows), rowsText(rows));
    }

    // A multi-byte character split between two read chunks still decodes.
    void csvLongFileAcrossChunks()
    {
        QString text;
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("第%1行,应付账款,\"多行\n备注\"\r\n").arg(i);
        for (bool gb : {false, true}) {
            if (gb && !CsvReader::canDecodeGb18030())
                continue;
            const QByteArray bytes = gb ? QByteArray(QStringEncoder("GB18030").encode(text)) : text.toUtf8();
            const Result<CsvReader::Text> r = CsvReader::readBytes(bytes);
            QVERIFY2(r.ok(), qPrintable(r.errorText()));
            QCOMPARE(r->table.rowCount(), 20000);
            QCOMPARE(r->table.cell(19999, 0), QStringLiteral("第19999行"));
            QCOMPARE(r->table.cell(12345, 2), QStringLiteral("多行\n备注"));
        }
    }

    void csvLimits_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");

        QTest::newRow("one long line") << QByteArray(300 * 1024, 'x') << u"超过 1000 个字"_qs;
        QTest::newRow("an unclosed quote swallows the rest")
            << ("a,\"b\n" + QByteArray(300 * 1024, 'y')) << u"第 1 行有一个单元格的内容超过 1000 个字"_qs;
        QTest::newRow("too many cells") << QByteArray("1,2,3,4,5\n").repeated(30) << u"超过 100 个"_qs;
        QTest::newRow("too many rows") << QByteArray("1\n").repeated(60) << u"超过 50 行"_qs;
        QTest::newRow("too many columns") << QByteArray(",").repeated(40) << u"超过 20 列"_qs;
        QTest::newRow("too large a file") << QByteArray(600 * 1024, '\n') << u"文件太大"_qs;
    }

    void csvLimits()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        LedgerLimits limits;
        limits.maxFieldChars = 1000;
        limits.maxCells = 100;
        limits.maxRows = 50;
        limits.maxColumns = 20;
        limits.maxInputBytes = 512 * 1024;
        const Result<CsvReader::Text> r = CsvReader::readFile(write(QStringLiteral("big.csv"), bytes), limits);
        QVERIFY(!r.ok());
        QVERIFY2(r.errorText().contains(message), qPrintable(r.errorText()));
    }

    // The default limits: a 100 MB line ends at the field limit.
    void csvHugeLineDefaultLimits()
    {
        QByteArray bytes(100 * 1024 * 1024, 'z');
        const Result<CsvReader::Text> r = CsvReader::readFile(write(QStringLiteral("huge.csv"), bytes));
        QVERIFY(!r.ok());
        QVERIFY2(r.errorText().contains(QStringLiteral("超过 1048576 个字")), qPrintable(r.errorText()));
        QFile::remove(m_dir.filePath(QStringLiteral("huge.csv")));
    }

    void csvMissingFile()
    {
        const Result<CsvReader::Text> r = CsvReader::readFile(m_dir.filePath(QStringLiteral("none.csv")));
        QVERIFY(!r.ok());
        QVERIFY(r.errorText().startsWith(QStringLiteral("无法读取文件")));
    }

    // A workbook as Excel writes it (written here with libxlsxwriter): shared
    // strings, numbers, dates in built-in and custom formats, a number whose
    // format only quotes date letters, merged headers, blank rows, two sheets.
    void xlsxWrittenByAWriter()
    {
        const QString path = m_dir.filePath(QStringLiteral("ledger.xlsx"));
        lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
        QVERIFY(wb);
        lxw_worksheet *ws = workbook_add_worksheet(wb, "往来明细");
        lxw_format *iso = workbook_add_format(wb);
        format_set_num_format(iso, "yyyy-mm-dd");
        lxw_format *builtin = workbook_add_format(wb);
        format_set_num_format_index(builtin, 14);
        lxw_format *chinese = workbook_add_format(wb);
        format_set_num_format(chinese, "yyyy\"年\"m\"月\"d\"日\"");
        lxw_format *quotedLetters = workbook_add_format(wb);
        format_set_num_format(quotedLetters, "#,##0.00\" yd\"");
        lxw_format *time = workbook_add_format(wb);
        format_set_num_format(time, "h:mm");
        lxw_format *money = workbook_add_format(wb);
        format_set_num_format(money, "#,##0.00");
        worksheet_merge_range(ws, 0, 0, 0, 2, "应收账款明细", nullptr);
        worksheet_write_string(ws, 1, 0, "客户", nullptr);
        worksheet_write_string(ws, 1, 1, "余额", nullptr);
        worksheet_write_string(ws, 1, 2, "日期", nullptr);
        worksheet_write_string(ws, 2, 0, "甲公司", nullptr);
        worksheet_write_number(ws, 2, 1, 1234.5, money);
        lxw_datetime day{2024, 3, 31, 0, 0, 0};
        worksheet_write_datetime(ws, 2, 2, &day, iso);
        // Row 4 stays blank.
        worksheet_write_string(ws, 4, 0, "乙公司", nullptr);
        worksheet_write_number(ws, 4, 1, -0.1, nullptr);
        worksheet_write_datetime(ws, 4, 2, &day, builtin);
        worksheet_write_datetime(ws, 5, 2, &day, chinese);
        worksheet_write_number(ws, 5, 1, 1234.5, quotedLetters);
        worksheet_write_number(ws, 5, 3, 0.5, time);
        worksheet_write_boolean(ws, 5, 4, 1, nullptr);
        worksheet_write_number(ws, 6, 1, 123456789012.34, nullptr);
        lxw_worksheet *second = workbook_add_worksheet(wb, "银行");
        worksheet_write_string(second, 0, 0, "账号", nullptr);
        worksheet_write_string(second, 0, 1, "1,234.50", nullptr);
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        const Result<LedgerWorkbook> r = XlsxReader::readFile(path);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(r->sheetNames(), (QStringList{u"往来明细"_qs, u"银行"_qs}));
        const LedgerTable &t = r->sheets[0];
        QCOMPARE(rowsText(t.rows), rowsText(Rows{
            {u"应收账款明细"_qs},
            {u"客户"_qs, u"余额"_qs, u"日期"_qs},
            {u"甲公司"_qs, u"1234.5"_qs, u"2024-03-31"_qs},
            {},
            {u"乙公司"_qs, u"-0.1"_qs, u"2024-03-31"_qs},
            {u""_qs, u"1234.5"_qs, u"2024-03-31"_qs, u"0.5"_qs, u"TRUE"_qs},
            {u""_qs, u"123456789012.34"_qs},
        }));
        QCOMPARE(t.merges.size(), size_t(1));
        QCOMPARE(t.merges[0].row, 0);
        QCOMPARE(t.merges[0].column, 0);
        QCOMPARE(t.merges[0].rowCount, 1);
        QCOMPARE(t.merges[0].columnCount, 3);
        QCOMPARE(rowsText(r->sheets[1].rows), rowsText(Rows{{u"账号"_qs, u"1,234.50"_qs}}));
    }

    // Parts written by hand for what the writer does not make: rich text runs
    // with phonetic guides, inline strings, cells without references, formula
    // strings, errors, a dimension far larger than the data.
    void xlsxHandWritten()
    {
        const QByteArray strings =
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<si><t>plain</t></si>"
            "<si><r><rPr><b/></rPr><t>rich </t></r><r><t xml:space=\"preserve\">text </t></r><rPh sb=\"0\" eb=\"1\"><t>guide</t></rPh></si>"
            "</sst>";
        const QByteArray data = sheetXml(
            "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>1</v></c><c t=\"s\"><v>0</v></c></row>"
            "<row><c t=\"inlineStr\"><is><t> spaced </t></is></c><c t=\"str\"><f>A1</f><v>formula</v></c>"
            "<c t=\"e\"><v>#N/A</v></c><c t=\"b\"><v>0</v></c><c><v>1.5E-3</v></c><c s=\"0\"/></row>",
            "<dimension ref=\"A1:XFD1048576\"/>");
        const QString path = m_dir.filePath(QStringLiteral("hand.xlsx"));
        QVERIFY(writeZip(path, workbookParts(data, strings)));
        const Result<LedgerWorkbook> r = XlsxReader::readFile(path);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(r->sheetNames(), QStringList{u"明细"_qs});
        QCOMPARE(rowsText(r->sheets[0].rows), rowsText(Rows{
            {},
            {u""_qs, u"rich text "_qs, u"plain"_qs},
            {u" spaced "_qs, u"formula"_qs, u"#N/A"_qs, u"FALSE"_qs, u"0.0015"_qs},
        }));
    }

    void xlsxRefused_data()
    {
        QTest::addColumn<Parts>("parts");
        QTest::addColumn<QByteArray>("rawBytes");
        QTest::addColumn<QString>("message");

        const QString bad = u"文件不是有效的 Excel 工作簿（.xlsx）。"_qs;
        QTest::newRow("not a zip") << Parts{} << QByteArray("科目,余额\n") << bad;
        QTest::newRow("a zip without a workbook") << Parts{{u"a.txt"_qs, "x"}} << QByteArray() << bad;
        QTest::newRow("an old .xls") << Parts{} << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + QByteArray(600, 0))
                                   << u"旧版 Excel 工作簿（.xls）"_qs;
        QTest::newRow("a part that unpacks beyond the cap")
            << workbookParts(sheetXml("<row><c><v>1</v></c></row>" + QByteArray(3 * 1024 * 1024, ' '))) << QByteArray()
            << u"xl/worksheets/data.xml 解压后超过 1 MB"_qs;
        QTest::newRow("broken XML")
            << workbookParts(sheetXml("<row><c><v>1</v></c></row>").chopped(20)) << QByteArray()
            << u"xl/worksheets/data.xml 在第 1 行不是有效的 XML"_qs;
        QTest::newRow("a cell beyond the last row")
            << workbookParts(sheetXml("<row><c r=\"A2000000000\"><v>1</v></c></row>")) << QByteArray()
            << u"超出范围的单元格位置（A2000000000）"_qs;
        QTest::newRow("a cell beyond the last column")
            << workbookParts(sheetXml("<row><c r=\"ZZZZ1\"><v>1</v></c></row>")) << QByteArray()
            << u"超出范围的单元格位置（ZZZZ1）"_qs;
        QTest::newRow("a row beyond the last row")
            << workbookParts(sheetXml("<row r=\"99999999999\"><c><v>1</v></c></row>")) << QByteArray()
            << u"文件的行太多"_qs;
        QTest::newRow("a shared string that is not there")
            << workbookParts(sheetXml("<row><c t=\"s\"><v>7</v></c></row>"), "<sst><si><t>a</t></si></sst>")
            << QByteArray() << u"Excel 工作簿已损坏：其中的 xl/worksheets/data.xml 无法读取。"_qs;
        QTest::newRow("too many cells")
            << workbookParts(sheetXml("<row><c r=\"A1\"><v>1</v></c><c r=\"Z1\"><v>1</v></c></row>"
                                      "<row r=\"300\"><c><v>1</v></c></row>"))
            << QByteArray() << u"文件的单元格太多"_qs;
        QTest::newRow("a missing sheet part")
            << workbookParts(sheetXml("")).mid(0, 3) << QByteArray()
            << u"Excel 工作簿已损坏：其中的 xl/worksheets/data.xml 无法读取。"_qs;
    }

    void xlsxRefused()
    {
        QFETCH(Parts, parts);
        QFETCH(QByteArray, rawBytes);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(QStringLiteral("refused.xlsx"));
        QFile::remove(path);
        if (parts.isEmpty())
            QVERIFY(!write(QStringLiteral("refused.xlsx"), rawBytes).isEmpty());
        else
            QVERIFY(writeZip(path, parts));
        LedgerLimits limits;
        limits.maxPartBytes = 1024 * 1024;
        limits.maxCells = 200;
        const Result<LedgerWorkbook> r = XlsxReader::readFile(path, limits);
        QVERIFY(!r.ok());
        QVERIFY2(r.errorText().contains(message), qPrintable(r.errorText()));
    }

    void dateFormat_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("date");
        QTest::newRow("general") << 0 << QString() << false;
        QTest::newRow("amount") << 4 << QString() << false;
        QTest::newRow("built-in m/d/yyyy") << 14 << QString() << true;
        QTest::newRow("built-in with time") << 22 << QString() << true;
        QTest::newRow("built-in clock time") << 20 << QString() << false;
        QTest::newRow("Chinese year-month-day") << 31 << QString() << true;
        QTest::newRow("Chinese time") << 32 << QString() << false;
        QTest::newRow("custom iso") << 164 << u"yyyy-mm-dd"_qs << true;
        QTest::newRow("custom with locale") << 165 << u"[$-804]yyyy\"年\"m\"月\"d\"日\";@"_qs << true;
        QTest::newRow("custom month only") << 166 << u"mmm"_qs << true;
        QTest::newRow("custom minutes") << 167 << u"h:mm"_qs << false;
        QTest::newRow("custom elapsed hours") << 168 << u"[h]:mm:ss"_qs << false;
        QTest::newRow("letters only in quotes") << 169 << u"0.00\" days\""_qs << false;
        QTest::newRow("escaped letter") << 170 << u"0\\d"_qs << false;
        QTest::newRow("colour in brackets") << 171 << u"[Red]#,##0.00"_qs << false;
    }

    void dateFormat()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(bool, date);
        QCOMPARE(XlsxReader::isDateFormat(id, code), date);
    }

    void dateText_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("text");
        QTest::newRow("first day") << 1.0 << false << u"1900-01-01"_qs;
        QTest::newRow("before the day that never was") << 59.0 << false << u"1900-02-28"_qs;
        QTest::newRow("the day that never was") << 60.0 << false << u"1900-02-29"_qs;
        QTest::newRow("after it") << 61.0 << false << u"1900-03-01"_qs;
        QTest::newRow("a year end") << 45382.0 << false << u"2024-03-31"_qs;
        QTest::newRow("with a time") << 45382.75 << false << u"2024-03-31"_qs;
        QTest::newRow("1904 system") << 0.0 << true << u"1904-01-01"_qs;
        QTest::newRow("negative") << -1.0 << false << QString();
        QTest::newRow("beyond 9999") << 3e6 << false << QString();
    }

    void dateText()
    {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(QString, text);
        QCOMPARE(XlsxReader::dateText(serial, date1904), text);
    }

    void amount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<double>("value");

        const auto amount = [](const char *name, const QString &text, double value) {
            QTest::newRow(name) << text << true << true << value;
        };
        const auto nothing = [](const char *name, const QString &text) {
            QTest::newRow(name) << text << true << false << 0.0;
        };
        const auto bad = [](const char *name, const QString &text) {
            QTest::newRow(name) << text << false << false << 0.0;
        };
        amount("grouped", u"1,234.50"_qs, 1234.5);
        amount("plain", u"1234.5"_qs, 1234.5);
        amount("integer", u"88"_qs, 88);
        amount("zero", u"0.00"_qs, 0);
        amount("parentheses", u"(1,234.50)"_qs, -1234.5);
        amount("minus", u"-1,234.50"_qs, -1234.5);
        amount("full-width parentheses", u"（1,234.50）"_qs, -1234.5);
        amount("full-width digits, comma, point", u"１，２３４．５０"_qs, 1234.5);
        amount("full-width minus", u"－８"_qs, -8);
        amount("space grouping", u"12 000"_qs, 12000);
        amount("no-break space grouping", u"12\u00A0000.5"_qs, 12000.5);
        amount("yen sign", u"¥1,234.50"_qs, 1234.5);
        amount("full-width yen sign", u"￥1,234.50"_qs, 1234.5);
        amount("minus before yen", u"-¥5"_qs, -5);
        amount("yuan after", u"1,234.50元"_qs, 1234.5);
        amount("surrounding spaces", u"  7.25 "_qs, 7.25);
        amount("leading point", u".5"_qs, 0.5);
        amount("large", u"123,456,789,012.34"_qs, 123456789012.34);
        nothing("empty", u""_qs);
        nothing("spaces", u"   "_qs);
        nothing("hyphen", u"-"_qs);
        nothing("em dash", u"—"_qs);
        nothing("double em dash", u"——"_qs);
        bad("words", u"合计"_qs);
        bad("two points", u"1.2.3"_qs);
        bad("comma after the point", u"1.234,5"_qs);
        bad("comma first", u",5"_qs);
        bad("trailing comma", u"5,"_qs);
        bad("only a sign", u"¥"_qs);
        bad("point only", u"."_qs);
        bad("letters after digits", u"12abc"_qs);
        bad("two signs", u"--5"_qs);
    }

    void amount()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(bool, hasValue);
        QFETCH(double, value);
        const Result<std::optional<double>> r = LedgerAmount::parse(text);
        QCOMPARE(r.ok(), ok);
        if (!ok) {
            QCOMPARE(r.errorText(), QStringLiteral("“%1”不是金额。").arg(text));
            return;
        }
        QCOMPARE(r->has_value(), hasValue);
        if (hasValue)
            QCOMPARE(**r, value);
    }
};

TAVO_TEST_MAIN(TestLedgerFiles)
#include "tst_ledgerfiles.moc"
