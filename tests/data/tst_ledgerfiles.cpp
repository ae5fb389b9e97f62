// Reading the files a client's ledger arrives in: text tables in the
// encodings and delimiters Excel writes, amounts as ledgers write them, and
// files built to break the readers, which must stop with a message.
#include "data/CsvReader.h"
#include "data/LedgerAmount.h"
#include "TestSupport.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// Tests the ledger-file reader and the amount parser. The reader is checked on three things:
// finding a file's encoding and delimiter and splitting it into rows; stopping with a message when
// a size limit is crossed; and reporting a file it cannot read. The parser is checked on
// ledger-style amounts, on blanks and dashes that mean no value, and on other text, which must
// fail with a message quoting it. Each case writes raw bytes into a temporary directory that lives
// as long as the test object, reads them back with CsvReader::readFile or readBytes, and compares
// the rows as flattened text.
Q_DECLARE_METATYPE(CsvReader::Encoding)

namespace {

using Rows = std::vector<QStringList>;

// Each row becomes its cells joined by "|" in brackets, one row per line, so {"a","b"},{} gives
// "[a|b]\n[]". An empty row stays visible, and a failed QCOMPARE prints both whole tables.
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

    // Each call with the same name truncates and rewrites the file. An empty path comes back when
    // the file can't be opened or not every byte was written.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

private slots:
    // Each row holds the raw file bytes and the encoding, delimiter and rows the reader must find
    // in them.
    void csv_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<CsvReader::Encoding>("encoding");
        QTest::addColumn<QChar>("delimiter");
        QTest::addColumn<Rows>("rows");

        using E = CsvReader::Encoding;
        const Rows ledger{{u"科目"_qs, u"期末余额"_qs}, {u"应收账款"_qs, u"1,234.50"_qs}};
        // The amount is quoted here because comma is the delimiter. The tab-delimited rows below
        // leave it bare and expect the same two rows.
        const QString ledgerText = u"科目,期末余额\r\n应收账款,\"1,234.50\"\r\n"_qs;

        QTest::newRow("UTF-8 with a byte order mark") << ("\xEF\xBB\xBF" + ledgerText.toUtf8()) << E::Utf8 << QChar(u',') << ledger;
        QTest::newRow("UTF-8 without a mark") << ledgerText.toUtf8() << E::Utf8 << QChar(u',') << ledger;
        // The GB18030 row is added only when the reader can decode it, so without that codec the
        // case is absent instead of failing.
        if (CsvReader::canDecodeGb18030()) {
            QStringEncoder gb("GB18030");
            const QByteArray bytes = gb.encode(ledgerText);
            QTest::newRow("GB18030 as Chinese Excel saves") << bytes << E::Gb18030 << QChar(u',') << ledger;
        }
        {
            QStringEncoder utf16(QStringEncoder::Utf16LE);
            // The mark is put in front of the encoded text by hand, and the reader must still find
            // tabs as the delimiter.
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
        // Spaces around fields are kept, an empty line becomes an empty row, and the last line
        // counts without a line break.
        QTest::newRow("LF only, blank line kept, no final newline")
            << QByteArray("a,b\n\n c , d ") << E::Utf8 << QChar(u',') << Rows{{"a", "b"}, {}, {" c ", " d "}};
        QTest::newRow("a quote inside an unquoted field is text")
            << QByteArray("5\" pipe,2\n") << E::Utf8 << QChar(u',') << Rows{{"5\" pipe", "2"}};
        QTest::newRow("one column") << QByteArray("only\nvalues\n") << E::Utf8 << QChar(u',') << Rows{{"only"}, {"values"}};
        QTest::newRow("empty file") << QByteArray() << E::Utf8 << QChar(u',') << Rows{};
        // Each line has two commas and one semicolon, and comma is expected, so the semicolons
        // stay inside the middle field.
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
        // Each of the 20000 lines has a quoted field holding a line feed, and that line feed must
        // not start a new row.
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("第%1行,应付账款,\"多行\n备注\"\r\n").arg(i);
        for (bool gb : {false, true}) {
            if (gb && !CsvReader::canDecodeGb18030())
                continue;
            // The loop runs the text as UTF-8 and then as GB18030, skipping the GB18030 pass when
            // it can't be decoded. With no limits passed, all 20000 rows are expected to read.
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

        // Each row crosses exactly one of the small limits set in csvLimits. 300 KiB in one field
        // is over 1000 characters but under the 512 KiB file limit. 30 lines of 5 cells make 150
        // cells, over 100, while 30 rows and 5 columns stay within their limits.
        QTest::newRow("one long line") << QByteArray(300 * 1024, 'x') << u"超过 1000 个字"_qs;
        // The quote opened in row 1 never closes, so the field runs to the end of the file and the
        // message names row 1.
        QTest::newRow("an unclosed quote swallows the rest")
            << ("a,\"b\n" + QByteArray(300 * 1024, 'y')) << u"第 1 行有一个单元格的内容超过 1000 个字"_qs;
        QTest::newRow("too many cells") << QByteArray("1,2,3,4,5\n").repeated(30) << u"超过 100 个"_qs;
        QTest::newRow("too many rows") << QByteArray("1\n").repeated(60) << u"超过 50 行"_qs;
        // Forty commas on one line make 41 columns, over the limit of 20.
        QTest::newRow("too many columns") << QByteArray(",").repeated(40) << u"超过 20 列"_qs;
        // 600 KiB of line feeds would also be over 50 rows. The size message is expected, so the
        // file size is checked before rows are counted.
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
        // With default limits, a 100 MiB single field is expected to stop at 1048576 characters.
        // The file is removed afterwards so it doesn't stay in the temporary directory for later
        // tests.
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

    void amount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<double>("value");

        // Three helpers build the rows: amount parses to a value, nothing parses to an empty
        // optional, and bad fails. For the last two the 0.0 value is never read.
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
        // Parentheses, like a minus sign, make the amount negative: (1,234.50) gives -1234.5.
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
        // A comma after the point is rejected, so a decimal comma is never read as the fraction.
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
            // On failure the message quotes the input exactly as given, e.g. "合计".
            QCOMPARE(r.errorText(), QStringLiteral("“%1”不是金额。").arg(text));
            return;
        }
        QCOMPARE(r->has_value(), hasValue);
        // QCOMPARE on doubles compares fuzzily, so values such as 123456789012.34 match without
        // exact binary equality.
        if (hasValue)
            QCOMPARE(**r, value);
    }
};

TAVO_TEST_MAIN(TestLedgerFiles)
#include "tst_ledgerfiles.moc"
