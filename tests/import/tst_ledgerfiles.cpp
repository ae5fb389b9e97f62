// Reading the files a client's ledger arrives in: text tables in the
// encodings and delimiters Excel writes, amounts as ledgers write them, and
// files built to break the readers, which must stop with a message.
#include "import/CsvReader.h"
#include "import/LedgerAmount.h"
#include "import/LedgerFile.h"
#include "import/XlsxReader.h"
#include "TestSupport.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <tuple>

// Registers the encoding enum with Qt's meta-type system, which QTest::addColumn and QFETCH need
// before a CsvReader::Encoding can be a column of test data.
Q_DECLARE_METATYPE(CsvReader::Encoding)

namespace {

using Rows = std::vector<QStringList>;
using Parts = QList<QPair<QString, QByteArray>>;

// A zip of the parts given, each deflated as Excel stores it.
bool writeZip(const QString &path, const Parts &parts)
{
    // APPEND_STATUS_CREATE starts a new archive at path; a null handle means the file could not be
    // created, and then nothing is written.
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    // ok turns false at the first call that fails and short-circuits every later call, so the
    // remaining parts are skipped, yet the archive is still closed below.
    bool ok = true;
    for (const auto &[name, bytes] : parts) {
        // A zeroed zip_fileinfo gives each entry no date and no attributes.
        zip_fileinfo info{};
        // Names go in as UTF-8 and data is deflated at Z_BEST_COMPRESSION, so long runs of spaces
        // or repeated rows shrink to a small file that unpacks large, which the cap tests rely on.
        ok = ok && zipOpenNewFileInZip64(zf, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         Z_DEFLATED, Z_BEST_COMPRESSION, 1) == ZIP_OK
            && zipWriteInFileInZip(zf, bytes.constData(), unsigned(bytes.size())) == ZIP_OK
            && zipCloseFileInZip(zf) == ZIP_OK;
    }
    // zipClose is called before ok is looked at, so the archive is closed even after a failed
    // entry; true only when the close and every entry succeeded.
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// The smallest workbook Excel's layout allows: one sheet, its XML given.
Parts workbookParts(const QByteArray &sheetXml, const QByteArray &sharedStrings = {})
{
    // The package relationships point at xl/workbook.xml, which names one sheet under rId1, its
    // name given as UTF-8 bytes. The workbook's relationships send rId1 to an absolute target and
    // the shared strings to one relative to xl/, so both ways of naming a part are read.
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
    // The shared strings relationship is in every workbook built here; its part is added only when
    // strings are given, and xlsxAsExcelWritesIt, which gives none, expects such a workbook to
    // read.
    if (!sharedStrings.isEmpty())
        parts.append({u"xl/strings.xml"_qs, sharedStrings});
    return parts;
}

// Wraps rows in a worksheet root; before goes between the root and sheetData, where elements such
// as dimension stand.
QByteArray sheetXml(const QByteArray &sheetData, const QByteArray &before = {})
{
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        + before + "<sheetData>" + sheetData + "</sheetData></worksheet>";
}

// The opening of every relationships part, shared by bookParts and the tests that add
// relationships of their own.
const QByteArray RelationshipsHead =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
// Prefix of every relationship type; the kind, such as worksheet, officeDocument or styles, is
// appended to it.
const QByteArray RelationshipType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A workbook of the sheets given (name, target of its relationship), the
// relationships extra added to the workbook's; the parts themselves are the
// caller's.
Parts bookParts(const QList<QPair<QByteArray, QByteArray>> &sheets, const QByteArray &extra = {})
{
    // Sheet i gets relationship id rId(i+1) and sheetId i+1, both counted from one: two sheets
    // yield rId1 and rId2. Targets are written as given, so a caller can point several sheets at
    // one part or spell a part two ways.
    QByteArray workbook = "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    QByteArray relationships = RelationshipsHead;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QByteArray id = "rId" + QByteArray::number(i + 1);
        workbook += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + QByteArray::number(i + 1) + "\" r:id=\"" + id + "\"/>";
        relationships += "<Relationship Id=\"" + id + "\" Type=\"" + RelationshipType + "worksheet\" Target=\"" + sheets[i].second + "\"/>";
    }
    // Three parts only; extra lands before the closing tag of the workbook's relationships, after
    // the worksheet entries.
    return Parts{
        {u"_rels/.rels"_qs, RelationshipsHead + "<Relationship Id=\"rId1\" Type=\"" + RelationshipType
                                + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {u"xl/workbook.xml"_qs, workbook + "</sheets></workbook>"},
        {u"xl/_rels/workbook.xml.rels"_qs, relationships + extra + "</Relationships>"},
    };
}

// A sheet part of bytes rows, each with a number: its size grows with rows.
QByteArray numberRows(int rows)
{
    // Row i holds the number i in cell Ai; 20000 rows give 20000 cells, far beyond the 100-cell
    // cap xlsxStreamedSheet sets in one of its rows.
    QByteArray data;
    for (int i = 1; i <= rows; ++i)
        data += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"A" + QByteArray::number(i) + "\"><v>" + QByteArray::number(i) + "</v></c></row>";
    return data;
}

// The zip with the checksum of a part changed where its local header and
// the directory give it: the part unpacks, but reading it to the end
// reports it broken.
bool breakChecksum(const QString &path, const QByteArray &part)
{
    // ReadWrite keeps the contents, so the whole archive can be read, patched in memory and
    // written back over itself at the same size.
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    // Counts entries changed: one in the local headers and one in the central directory must both
    // be found for the patch to succeed.
    int changed = 0;
    // Signature, where the checksum stands, where the name starts.
    for (const auto &[signature, crc, name] : {std::tuple{"PK\x03\x04", 14, 30}, std::tuple{"PK\x01\x02", 16, 46}}) {
        // Each match is tested in turn, the search resuming four bytes on; the first entry whose
        // name begins with the bytes of part is changed, and the search for that signature ends.
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
            if (bytes.mid(at + name, part.size()) == part) {
                // XOR with a nonzero mask changes the first byte of the stored CRC, so the
                // checksum no longer matches the data while sizes and offsets stay valid and the
                // entry still unpacks.
                bytes[at + crc] = char(bytes[at + crc] ^ 0x5A);
                ++changed;
                break;
            }
        }
    }
    // Writing from offset 0 with the same length replaces every byte, so no truncation is needed;
    // false if either header was not found or the write fell short.
    return changed == 2 && f.seek(0) && f.write(bytes) == bytes.size();
}

// Renders each row as one line, [a|b], joined by newlines, so a failed QCOMPARE prints the whole
// table readably instead of a nested list.
QString rowsText(const Rows &rows)
{
    QStringList lines;
    for (const QStringList &row : rows)
        lines << QLatin1Char('[') + row.join(QLatin1String("|")) + QLatin1Char(']');
    return lines.join(u'\n');
}

} // namespace

// Runs the data-driven tests of the CSV and xlsx readers, the amount parser and the number, date
// and percent texts; every file goes into m_dir, a temporary directory removed with its contents
// when the object is destroyed.
class TestLedgerFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Creates or truncates name inside m_dir and returns its path; on a failed open or short write
    // the empty string comes back, which xlsxRefused turns into a failed QVERIFY.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

private slots:
    // Each row gives the file's bytes and the encoding, delimiter and rows the reader must report;
    // most rows read back the same two-row table.
    void csv_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<CsvReader::Encoding>("encoding");
        QTest::addColumn<QChar>("delimiter");
        QTest::addColumn<Rows>("rows");

        using E = CsvReader::Encoding;
        const Rows ledger{{u"科目"_qs, u"期末余额"_qs}, {u"应收账款"_qs, u"1,234.50"_qs}};
        // Here the amount is quoted because its comma would split it; in the tab-separated rows
        // below it is bare and must still come back as one cell.
        const QString ledgerText = u"科目,期末余额\r\n应收账款,\"1,234.50\"\r\n"_qs;

        // A UTF-8 byte order mark precedes the text; the first cell must not begin with it, and
        // the next row without it must still be read as UTF-8.
        QTest::newRow("UTF-8 with a byte order mark") << ("\xEF\xBB\xBF" + ledgerText.toUtf8()) << E::Utf8 << QChar(u',') << ledger;
        QTest::newRow("UTF-8 without a mark") << ledgerText.toUtf8() << E::Utf8 << QChar(u',') << ledger;
        // GB18030 rows exist only where a converter for it is available, so the number of rows
        // depends on the platform.
        if (CsvReader::canDecodeGb18030()) {
            QStringEncoder gb("GB18030");
            const QByteArray bytes = gb.encode(ledgerText);
            QTest::newRow("GB18030 as Chinese Excel saves") << bytes << E::Gb18030 << QChar(u',') << ledger;
        }
        {
            // UTF-16LE with its mark and tabs between cells; tab must be found as the delimiter
            // and the same two rows come back.
            QStringEncoder utf16(QStringEncoder::Utf16LE);
            const QByteArray bytes = "\xFF\xFE" + QByteArray(utf16.encode(u"科目\t期末余额\r\n应收账款\t1,234.50\r\n"_qs));
            QTest::newRow("Unicode text: UTF-16 with tabs") << bytes << E::Utf16LE << QChar(u'\t') << ledger;
        }
        // With tabs the comma in 1,234.50 is plain text, and the delimiter choice must not be
        // swayed by it.
        QTest::newRow("tab-delimited, commas inside amounts")
            << u"科目\t期末余额\n应收账款\t1,234.50\n"_qs.toUtf8() << E::Utf8 << QChar(u'\t') << ledger;
        // With ; as delimiter, 2,5 is one cell holding a decimal comma.
        QTest::newRow("semicolons")
            << QByteArray("a;b;c\n1;2,5;3\n") << E::Utf8 << QChar(u';') << Rows{{"a", "b", "c"}, {"1", "2,5", "3"}};
        // Doubled quotes inside a quoted field become one quote, a quoted CRLF stays in the cell
        // as written, and the trailing comma of the last line gives an empty second cell.
        QTest::newRow("quoted line breaks and doubled quotes")
            << QByteArray("name,note\r\n\"A \"\"big\"\" one\",\"line 1\r\nline 2\"\r\n\"x,y\",\n")
            << E::Utf8 << QChar(u',') << Rows{{"name", "note"}, {"A \"big\" one", "line 1\r\nline 2"}, {"x,y", ""}};
        // An empty line is an empty row, spaces around cells are kept, and a last line with no
        // newline is still read.
        QTest::newRow("LF only, blank line kept, no final newline")
            << QByteArray("a,b\n\n c , d ") << E::Utf8 << QChar(u',') << Rows{{"a", "b"}, {}, {" c ", " d "}};
        // The quote stands after 5, not at the start of the field, so it opens no quoting and
        // stays text.
        QTest::newRow("a quote inside an unquoted field is text")
            << QByteArray("5\" pipe,2\n") << E::Utf8 << QChar(u',') << Rows{{"5\" pipe", "2"}};
        QTest::newRow("one column") << QByteArray("only\nvalues\n") << E::Utf8 << QChar(u',') << Rows{{"only"}, {"values"}};
        // An empty file reads as no rows, and the reader must still report UTF-8 and comma for it.
        QTest::newRow("empty file") << QByteArray() << E::Utf8 << QChar(u',') << Rows{};
        // Each line has two commas and one semicolon; comma is expected, and the semicolons stay
        // inside the middle cell.
        QTest::newRow("the delimiter most lines agree on")
            << QByteArray("a,b;c,d\n1,2;3,4\n5,6;7,8\n") << E::Utf8 << QChar(u',') << Rows{{"a", "b;c", "d"}, {"1", "2;3", "4"}, {"5", "6;7", "8"}};
    }

    // Writes the bytes to t.csv, replacing the previous row's file, then compares encoding (as
    // int), delimiter and rows.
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

    // UTF-16 in either byte order is read with or without a byte order mark:
    // without one, the zero bytes tell (CsvReader explains the rule), also
    // when 开 and 一 put theirs on the other side. UTF-8 and GB18030 text
    // never has them and keeps its encoding, a stray zero byte
    // notwithstanding.
    void csvEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<CsvReader::Encoding>("encoding");
        QTest::addColumn<Rows>("rows");

        using E = CsvReader::Encoding;
        const QString chinese = u"单位名称\t开户行\t期末余额\r\n北京一号贸易有限公司\t工商银行开发区支行\t1,234.50\r\n"
                                u"上海乙公司\t建设银行\t-56.00\r\n"_qs;
        const Rows chineseRows{{u"单位名称"_qs, u"开户行"_qs, u"期末余额"_qs},
                               {u"北京一号贸易有限公司"_qs, u"工商银行开发区支行"_qs, u"1,234.50"_qs},
                               {u"上海乙公司"_qs, u"建设银行"_qs, u"-56.00"_qs}};
        const QString ascii = u"Name\tBank\tBalance\r\nAcme Ltd\tICBC\t1,234.50\r\n"_qs;
        const Rows asciiRows{{"Name", "Bank", "Balance"}, {"Acme Ltd", "ICBC", "1,234.50"}};
        // Three zero bytes on the side of the ASCII (tab, CR, LF), two on
        // the other (开 U+5F00, 一 U+4E00).
        const QString zeroLowBytes = u"开户行\t一级科目\r\n"_qs;
        const Rows zeroLowBytesRows{{u"开户行"_qs, u"一级科目"_qs}};
        // A character beyond U+FFFF whose two halves the end of the first
        // 4 KB parts: 409 rows of five characters, two more, then 𠀀.
        const QString cut = u"1\t甲\r\n"_qs.repeated(409) + u"ab\U00020000\r\n"_qs;
        Rows cutRows(409, QStringList{u"1"_qs, u"甲"_qs});
        cutRows.push_back({u"ab\U00020000"_qs});

        // Each byte order pairs the converter that encodes the text, the encoding the reader must
        // report, and the byte order mark prepended in the rows with a mark.
        const std::tuple<const char *, QStringConverter::Encoding, E, QByteArray> orders[] = {
            {"LE", QStringConverter::Utf16LE, E::Utf16LE, QByteArray("\xFF\xFE")},
            {"BE", QStringConverter::Utf16BE, E::Utf16BE, QByteArray("\xFE\xFF")},
        };
        const std::tuple<const char *, QString, Rows> contents[] = {
            {"Chinese", chinese, chineseRows},
            {"ASCII", ascii, asciiRows},
            {"开 and 一, zero bytes on both sides", zeroLowBytes, zeroLowBytesRows},
            {"a surrogate pair cut by the sample", cut, cutRows},
        };
        // Four contents in two byte orders, each with and without a mark: sixteen rows, each of
        // which must read back its content's rows.
        for (const auto &[content, text, rows] : contents) {
            for (const auto &[order, converter, encoding, mark] : orders) {
                QStringEncoder encoder(converter);
                const QByteArray bytes = encoder.encode(text);
                QTest::addRow("UTF-16 %s with a mark, %s", order, content) << mark + bytes << encoding << rows;
                QTest::addRow("UTF-16 %s without a mark, %s", order, content) << bytes << encoding << rows;
            }
        }

        // The same texts in UTF-8, ASCII included, must not be taken for UTF-16.
        QTest::newRow("UTF-8, Chinese") << chinese.toUtf8() << E::Utf8 << chineseRows;
        QTest::newRow("UTF-8, ASCII") << ascii.toUtf8() << E::Utf8 << asciiRows;
        // The zero byte after the last CRLF becomes a row of its own holding one U+0000 character,
        // and the file stays UTF-8.
        Rows strayRows = chineseRows;
        strayRows.push_back({QString(QChar(u'\0'))});
        QTest::newRow("UTF-8 with a stray zero byte") << chinese.toUtf8() + QByteArray(1, '\0') << E::Utf8 << strayRows;
        // As in csv_data, the GB18030 rows are added only where the converter exists.
        if (CsvReader::canDecodeGb18030()) {
            QStringEncoder gb("GB18030");
            QTest::newRow("GB18030, Chinese") << QByteArray(gb.encode(chinese)) << E::Gb18030 << chineseRows;
            QTest::newRow("GB18030, 开 and 一") << QByteArray(gb.encode(zeroLowBytes)) << E::Gb18030 << zeroLowBytesRows;
        }
    }

    // Only encoding and rows are compared here; the delimiter is covered by csv.
    void csvEncodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(CsvReader::Encoding, encoding);
        QFETCH(Rows, rows);

        const QString path = write(QStringLiteral("encoded.txt"), bytes);
        const Result<CsvReader::Text> r = CsvReader::readFile(path);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(int(r->encoding), int(encoding));
        QCOMPARE(rowsText(r->table.rows), rowsText(rows));
    }

    // A multi-byte character split between two read chunks still decodes.
    void csvLongFileAcrossChunks()
    {
        // 20000 records, each with a quoted field holding a bare LF; in UTF-8 a record is about 40
        // bytes, so the file is roughly 0.8 MB and its multi-byte characters fall across the
        // reader's chunk edges.
        QString text;
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("第%1行,应付账款,\"多行\n备注\"\r\n").arg(i);
        // Once as UTF-8 and once as GB18030 when available; readBytes takes the bytes directly,
        // with no file.
        for (bool gb : {false, true}) {
            if (gb && !CsvReader::canDecodeGb18030())
                continue;
            const QByteArray bytes = gb ? QByteArray(QStringEncoder("GB18030").encode(text)) : text.toUtf8();
            const Result<CsvReader::Text> r = CsvReader::readBytes(bytes);
            QVERIFY2(r.ok(), qPrintable(r.errorText()));
            // 20000 rows, not 40000: the LF inside each quoted field must stay in its cell, as the
            // check on row 12345, column 2 confirms.
            QCOMPARE(r->table.rowCount(), 20000);
            QCOMPARE(r->table.cell(19999, 0), QStringLiteral("第19999行"));
            QCOMPARE(r->table.cell(12345, 2), QStringLiteral("多行\n备注"));
        }
    }

    // Each row breaks the limit that csvLimits sets for it, and the message must name that limit.
    void csvLimits_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");

        // 300 KB of x with no delimiter is one cell of 307200 characters against the 1000 allowed.
        QTest::newRow("one long line") << QByteArray(300 * 1024, 'x') << u"超过 1000 个字"_qs;
        // The quote opened on row 1 would take the 300 KB after it into one cell; the field limit
        // stops it, and the message names row 1.
        QTest::newRow("an unclosed quote swallows the rest")
            << ("a,\"b\n" + QByteArray(300 * 1024, 'y')) << u"第 1 行有一个单元格的内容超过 1000 个字"_qs;
        // 30 lines of 5 cells make 150 cells, over 100, while 30 rows and 5 columns stay inside
        // their own limits.
        QTest::newRow("too many cells") << QByteArray("1,2,3,4,5\n").repeated(30) << u"超过 100 个"_qs;
        // 60 one-cell rows, over 50.
        QTest::newRow("too many rows") << QByteArray("1\n").repeated(60) << u"超过 50 行"_qs;
        // 40 commas on one line make 41 empty cells, over 20 columns.
        QTest::newRow("too many columns") << QByteArray(",").repeated(40) << u"超过 20 列"_qs;
        // 600 KB of newlines is over the 512 KB input cap; it would break the row limit as well,
        // yet the size message is the one expected.
        QTest::newRow("too large a file") << QByteArray(600 * 1024, '\n') << u"文件太大"_qs;
    }

    // Small limits keep each offending file under a megabyte, and every row is read with the same
    // limits.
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
        // 100 MB of one byte under the default limits; the read must fail with the
        // 1048576-character field limit in the message instead of holding the whole line.
        QByteArray bytes(100 * 1024 * 1024, 'z');
        const Result<CsvReader::Text> r = CsvReader::readFile(write(QStringLiteral("huge.csv"), bytes));
        QVERIFY(!r.ok());
        QVERIFY2(r.errorText().contains(QStringLiteral("超过 1048576 个字")), qPrintable(r.errorText()));
        // Removed at once so the 100 MB file does not stay in the temporary directory for the rest
        // of the run.
        QFile::remove(m_dir.filePath(QStringLiteral("huge.csv")));
    }

    void csvMissingFile()
    {
        // A path that was never written: the read must fail, and its error must begin with the
        // cannot-read-file message.
        const Result<CsvReader::Text> r = CsvReader::readFile(m_dir.filePath(QStringLiteral("none.csv")));
        QVERIFY(!r.ok());
        QVERIFY(r.errorText().startsWith(QStringLiteral("无法读取文件")));
    }

    // A workbook as Excel writes it (written here with libxlsxwriter): shared
    // strings, numbers, dates in built-in and custom formats, a number whose
    // format only quotes date letters, merged headers, blank rows, two sheets.
    void xlsxWrittenByAWriter()
    {
        // libxlsxwriter writes the workbook at workbook_close; every format is added before then,
        // and a null workbook means the file could not be created.
        const QString path = m_dir.filePath(QStringLiteral("ledger.xlsx"));
        lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
        QVERIFY(wb);
        lxw_worksheet *ws = workbook_add_worksheet(wb, "往来明细");
        lxw_format *iso = workbook_add_format(wb);
        // Three date formats: a custom ISO code, built-in index 14, and a custom code with quoted
        // literals; the same day written with each must come back as the same ISO text.
        format_set_num_format(iso, "yyyy-mm-dd");
        lxw_format *builtin = workbook_add_format(wb);
        format_set_num_format_index(builtin, 14);
        lxw_format *chinese = workbook_add_format(wb);
        format_set_num_format(chinese, "yyyy\"年\"m\"月\"d\"日\"");
        lxw_format *quotedLetters = workbook_add_format(wb);
        // A number format whose quotes hold the letters y and d: they must not make it a date, so
        // 1234.5 stays a number.
        format_set_num_format(quotedLetters, "#,##0.00\" yd\"");
        lxw_format *time = workbook_add_format(wb);
        // h:mm is a time, not a date, so 0.5 comes back as 0.5.
        format_set_num_format(time, "h:mm");
        lxw_format *money = workbook_add_format(wb);
        format_set_num_format(money, "#,##0.00");
        // Row 0, columns 0 to 2 merged; only the first cell holds the text, so the read row has
        // one cell and merges gets one entry spanning one row and three columns.
        worksheet_merge_range(ws, 0, 0, 0, 2, "应收账款明细", nullptr);
        worksheet_write_string(ws, 1, 0, "客户", nullptr);
        worksheet_write_string(ws, 1, 1, "余额", nullptr);
        worksheet_write_string(ws, 1, 2, "日期", nullptr);
        worksheet_write_string(ws, 2, 0, "甲公司", nullptr);
        worksheet_write_number(ws, 2, 1, 1234.5, money);
        // lxw_datetime fields are year, month, day, hour, minute, second; the time is midnight, so
        // each cell holds a whole serial.
        lxw_datetime day{2024, 3, 31, 0, 0, 0};
        worksheet_write_datetime(ws, 2, 2, &day, iso);
        // Row 4 stays blank.
        worksheet_write_string(ws, 4, 0, "乙公司", nullptr);
        // -0.1 in General format must read back as -0.1, without the binary digits a double
        // carries.
        worksheet_write_number(ws, 4, 1, -0.1, nullptr);
        worksheet_write_datetime(ws, 4, 2, &day, builtin);
        worksheet_write_datetime(ws, 5, 2, &day, chinese);
        worksheet_write_number(ws, 5, 1, 1234.5, quotedLetters);
        worksheet_write_number(ws, 5, 3, 0.5, time);
        // A boolean cell, true, read as TRUE.
        worksheet_write_boolean(ws, 5, 4, 1, nullptr);
        // Fourteen significant digits, within the 15 kept, so it comes back in full.
        worksheet_write_number(ws, 6, 1, 123456789012.34, nullptr);
        // A second sheet, whose text cell 1,234.50 must stay text and not be read as a number.
        lxw_worksheet *second = workbook_add_worksheet(wb, "银行");
        worksheet_write_string(second, 0, 0, "账号", nullptr);
        worksheet_write_string(second, 0, 1, "1,234.50", nullptr);
        // workbook_close writes the file and frees wb; LXW_NO_ERROR means it is complete.
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        const Result<LedgerWorkbook> r = XlsxReader::readFile(path);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        // Sheets come back in workbook order with their names.
        QCOMPARE(r->sheetNames(), (QStringList{u"往来明细"_qs, u"银行"_qs}));
        const LedgerTable &t = r->sheets[0];
        // Row 3 was never written, so it reads as an empty row. In rows 5 and 6 the first written
        // cell is in column 1, so column 0 is an empty string; the time in column 3 and the
        // boolean in column 4 extend row 5 to five cells.
        QCOMPARE(rowsText(t.rows), rowsText(Rows{
            {u"应收账款明细"_qs},
            {u"客户"_qs, u"余额"_qs, u"日期"_qs},
            {u"甲公司"_qs, u"1234.5"_qs, u"2024-03-31"_qs},
            {},
            {u"乙公司"_qs, u"-0.1"_qs, u"2024-03-31"_qs},
            {u""_qs, u"1234.5"_qs, u"2024-03-31"_qs, u"0.5"_qs, u"TRUE"_qs},
            {u""_qs, u"123456789012.34"_qs},
        }));
        // Merges are stored as a top-left row and column with counts, not as end positions.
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
        // The second string is a bold run and a plain one plus a phonetic run; its text must be
        // the two runs joined, with the guide left out and the preserved trailing space kept.
        const QByteArray strings =
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<si><t>plain</t></si>"
            "<si><r><rPr><b/></rPr><t>rich </t></r><r><t xml:space=\"preserve\">text </t></r><rPh sb=\"0\" eb=\"1\"><t>guide</t></rPh></si>"
            "</sst>";
        // Row 2 comes first, so row 1 reads as empty. B2 puts the rich string in column 1 and the
        // next cell, which has no reference, follows in column 2. The row without r follows as row
        // 3, its cells from column 0: an inline string with its spaces, a formula's cached string,
        // an error text, false, and 1.5E-3 written as 0.0015. The last cell has only a style, so
        // no sixth cell appears, and the rows show only the data, not the grid the dimension
        // claims.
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

    // A row with parts is zipped; a row without parts writes rawBytes as they are, for files that
    // are no zip at all.
    void xlsxRefused_data()
    {
        QTest::addColumn<Parts>("parts");
        QTest::addColumn<QByteArray>("rawBytes");
        QTest::addColumn<QString>("message");

        const QString bad = u"文件不是有效的 Excel 工作簿（.xlsx）。"_qs;
        // A comma-separated text in a .xlsx file gets the generic not-a-workbook message.
        QTest::newRow("not a zip") << Parts{} << QByteArray("科目,余额\n") << bad;
        QTest::newRow("a zip without a workbook") << Parts{{u"a.txt"_qs, "x"}} << QByteArray() << bad;
        // Eight signature bytes then 600 zeros: the message must name the file as the older .xls
        // workbook, not as a broken .xlsx.
        QTest::newRow("an old .xls") << Parts{} << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + QByteArray(600, 0))
                                   << u"旧版 Excel 工作簿（.xls）"_qs;
        // 3 MB of spaces deflate to little but unpack past the 1 MB part cap set in xlsxRefused;
        // the message names the part and the cap.
        QTest::newRow("a part that unpacks beyond the cap")
            << workbookParts(sheetXml("<row><c><v>1</v></c></row>" + QByteArray(3 * 1024 * 1024, ' '))) << QByteArray()
            << u"xl/worksheets/data.xml 解压后超过 1 MB"_qs;
        // chopped(20) cuts the closing tags in the middle of a name, leaving the document
        // unfinished on its one line.
        QTest::newRow("broken XML")
            << workbookParts(sheetXml("<row><c><v>1</v></c></row>").chopped(20)) << QByteArray()
            << u"xl/worksheets/data.xml 在第 1 行不是有效的 XML"_qs;
        // A reference whose row number lies past the last row a sheet can have; the message quotes
        // the reference as written.
        QTest::newRow("a cell beyond the last row")
            << workbookParts(sheetXml("<row><c r=\"A2000000000\"><v>1</v></c></row>")) << QByteArray()
            << u"超出范围的单元格位置（A2000000000）"_qs;
        // Four column letters, beyond the last column.
        QTest::newRow("a cell beyond the last column")
            << workbookParts(sheetXml("<row><c r=\"ZZZZ1\"><v>1</v></c></row>")) << QByteArray()
            << u"超出范围的单元格位置（ZZZZ1）"_qs;
        // An eleven-digit row number, too large for an int, gets the too-many-rows message rather
        // than a cell-position one.
        QTest::newRow("a row beyond the last row")
            << workbookParts(sheetXml("<row r=\"99999999999\"><c><v>1</v></c></row>")) << QByteArray()
            << u"文件的行太多"_qs;
        // Index 7 into a table of one string gives the corrupt-workbook message naming the sheet
        // part.
        QTest::newRow("a shared string that is not there")
            << workbookParts(sheetXml("<row><c t=\"s\"><v>7</v></c></row>"), "<sst><si><t>a</t></si></sst>")
            << QByteArray() << u"Excel 工作簿已损坏：其中的 xl/worksheets/data.xml 无法读取。"_qs;
        // Only three cells are written, but A1, Z1 and row 300 span 300 rows by 26 columns, 7800
        // positions against the cap of 200, and the cell message is expected.
        QTest::newRow("too many cells")
            << workbookParts(sheetXml("<row><c r=\"A1\"><v>1</v></c><c r=\"Z1\"><v>1</v></c></row>"
                                      "<row r=\"300\"><c><v>1</v></c></row>"))
            << QByteArray() << u"文件的单元格太多"_qs;
        // mid(0, 3) keeps the three parts before the sheet, so the workbook names a sheet part the
        // zip does not hold.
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
        // The previous row's file is removed first, so this row's zip or raw bytes start a new
        // file.
        QFile::remove(path);
        if (parts.isEmpty())
            QVERIFY(!write(QStringLiteral("refused.xlsx"), rawBytes).isEmpty());
        else
            QVERIFY(writeZip(path, parts));
        LedgerLimits limits;
        // A 1 MB part cap and 200 cells keep the offending files small.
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
        // Built-in ids come with no code; custom ids from 164 carry theirs. Among the built-ins,
        // 14, 22 and 31 show a date, while 20 and 32 show only a time and must not count.
        QTest::newRow("general") << 0 << QString() << false;
        QTest::newRow("amount") << 4 << QString() << false;
        QTest::newRow("built-in m/d/yyyy") << 14 << QString() << true;
        QTest::newRow("built-in with time") << 22 << QString() << true;
        QTest::newRow("built-in clock time") << 20 << QString() << false;
        QTest::newRow("Chinese year-month-day") << 31 << QString() << true;
        QTest::newRow("Chinese time") << 32 << QString() << false;
        QTest::newRow("custom iso") << 164 << u"yyyy-mm-dd"_qs << true;
        // The bracketed locale tag is skipped and the quoted characters are literal; the y, m and
        // d outside them make it a date.
        QTest::newRow("custom with locale") << 165 << u"[$-804]yyyy\"年\"m\"月\"d\"日\";@"_qs << true;
        // mmm with no hour is a month, so a date.
        QTest::newRow("custom month only") << 166 << u"mmm"_qs << true;
        // m right after h means minutes; the format is a time.
        QTest::newRow("custom minutes") << 167 << u"h:mm"_qs << false;
        // [h] is elapsed hours, a duration, not a date.
        QTest::newRow("custom elapsed hours") << 168 << u"[h]:mm:ss"_qs << false;
        // The letters inside quotes are literal text.
        QTest::newRow("letters only in quotes") << 169 << u"0.00\" days\""_qs << false;
        // A backslash makes the d after it literal.
        QTest::newRow("escaped letter") << 170 << u"0\\d"_qs << false;
        // [Red] is a colour; its letters are not date letters.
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
        // Serials count days in the 1900 system from serial 1, which counts a leap day the
        // calendar never had: serial 60 is that day, and 61 must land on the first day of the next
        // month, not one day late.
        QTest::newRow("first day") << 1.0 << false << u"1900-01-01"_qs;
        QTest::newRow("before the day that never was") << 59.0 << false << u"1900-02-28"_qs;
        QTest::newRow("the day that never was") << 60.0 << false << u"1900-02-29"_qs;
        QTest::newRow("after it") << 61.0 << false << u"1900-03-01"_qs;
        QTest::newRow("a year end") << 45382.0 << false << u"2024-03-31"_qs;
        // The fraction is the time of day and is dropped: .75 gives the same text as the whole
        // serial.
        QTest::newRow("with a time") << 45382.75 << false << u"2024-03-31"_qs;
        // In the 1904 system serial 0 is its first day.
        QTest::newRow("1904 system") << 0.0 << true << u"1904-01-01"_qs;
        // Out of range in either direction gives an empty string, not a wrong date.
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

        // Three outcomes: an amount, a placeholder accepted with no value, or an error; each
        // lambda adds a row for one of them, with 0.0 where no value is expected.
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
        // Parentheses, half- or full-width, make the amount negative.
        amount("parentheses", u"(1,234.50)"_qs, -1234.5);
        amount("minus", u"-1,234.50"_qs, -1234.5);
        amount("full-width parentheses", u"（1,234.50）"_qs, -1234.5);
        // Full-width digits, comma and point are read like ASCII ones.
        amount("full-width digits, comma, point", u"１，２３４．５０"_qs, 1234.5);
        amount("full-width minus", u"－８"_qs, -8);
        // A space or a no-break space may group thousands.
        amount("space grouping", u"12 000"_qs, 12000);
        amount("no-break space grouping", u"12\u00A0000.5"_qs, 12000.5);
        // A currency sign before the digits, or 元 after them, is dropped; a minus may stand before
        // the sign.
        amount("yen sign", u"¥1,234.50"_qs, 1234.5);
        amount("full-width yen sign", u"￥1,234.50"_qs, 1234.5);
        amount("minus before yen", u"-¥5"_qs, -5);
        amount("yuan after", u"1,234.50元"_qs, 1234.5);
        amount("surrounding spaces", u"  7.25 "_qs, 7.25);
        amount("leading point", u".5"_qs, 0.5);
        amount("large", u"123,456,789,012.34"_qs, 123456789012.34);
        // Empty, blank and dash placeholders are accepted as no value, not as zero.
        nothing("empty", u""_qs);
        nothing("spaces", u"   "_qs);
        nothing("hyphen", u"-"_qs);
        nothing("em dash", u"—"_qs);
        nothing("double em dash", u"——"_qs);
        bad("words", u"合计"_qs);
        bad("two points", u"1.2.3"_qs);
        // The point must follow every grouping comma, so a decimal comma is refused.
        bad("comma after the point", u"1.234,5"_qs);
        // A comma needs digits on both sides.
        bad("comma first", u",5"_qs);
        bad("trailing comma", u"5,"_qs);
        // A currency sign alone, a point alone or two minus signs carry no number and are errors.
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
        // On failure the error must quote the input in curly quotation marks; on success, whether
        // a value exists and, if so, the value are compared.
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

    // A quote that never closes would make the rest of the file one cell: a
    // ledger losing its last lines that way is refused, naming the line
    // where the quote opens. Line breaks are counted alike in LF, CRLF and
    // CR files, and those of earlier quoted fields move the line numbers.
    void csvUnclosedQuote_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");

        // atEnd takes the line where the quote opens, counted from 1, with every line break
        // counted, quoted or not.
        const QString atEnd = u"文件第 %1 行的引号没有闭合：从这个引号到文件末尾都成了一个单元格"_qs;
        QTest::newRow("open to the end of the file")
            << QByteArray("a,b\n1,2\n3,\"open\n4,5\n6,7\n") << atEnd.arg(3);
        QTest::newRow("after a quoted field of two lines")
            << QByteArray("a,\"x\ny\"\n1,2\n\"open,3\n4,5\n") << atEnd.arg(4);
        QTest::newRow("CRLF lines") << QByteArray("a,b\r\n\"c\r\nd\",e\r\nf,\"g\r\nh\r\n") << atEnd.arg(4);
        QTest::newRow("CR lines") << QByteArray("a,b\r\"c\rd\",e\rf,\"g\rh\r") << atEnd.arg(4);
        QTest::newRow("a quote at the very end") << QByteArray("a,b\n1,\"") << atEnd.arg(2);
        QTest::newRow("more lines than a cell may hold")
            << ("h1,h2\n1,\"open\n" + QByteArray("x,y\n").repeated(50)) << u"文件第 2 行的引号到第 7 行仍没有闭合（一个单元格最多 5 行）"_qs;
    }

    void csvUnclosedQuote()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        LedgerLimits limits;
        // Five lines a cell, so the last row of the data crosses it.
        limits.maxFieldLines = 5;
        const Result<CsvReader::Text> r = CsvReader::readFile(write(QStringLiteral("quote.csv"), bytes), limits);
        QVERIFY(!r.ok());
        QVERIFY2(r.errorText().contains(message), qPrintable(r.errorText()));
    }

    // Up to the limit, a quoted field keeps its line breaks as written.
    void csvQuotedLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("cell");
        // Each cell spans three lines, and the break style written must come back unchanged.
        QTest::newRow("LF") << QByteArray("\"1\n2\n3\",x\n") << u"1\n2\n3"_qs;
        QTest::newRow("CRLF") << QByteArray("\"1\r\n2\r\n3\",x\r\n") << u"1\r\n2\r\n3"_qs;
        QTest::newRow("CR") << QByteArray("\"1\r2\r3\",x\r") << u"1\r2\r3"_qs;
    }

    void csvQuotedLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, cell);
        LedgerLimits limits;
        limits.maxFieldLines = 3;
        const Result<CsvReader::Text> r = CsvReader::readBytes(bytes, limits);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(rowsText(r->table.rows), rowsText(Rows{{cell, u"x"_qs}}));

        limits.maxFieldLines = 2;
        const Result<CsvReader::Text> refused = CsvReader::readBytes(bytes, limits);
        QVERIFY(!refused.ok());
        QVERIFY2(refused.errorText().contains(u"文件第 1 行的引号到第 3 行仍没有闭合"_qs), qPrintable(refused.errorText()));
    }

    // Excel keeps 15 significant digits: a number of more digits (an account
    // number typed as a number) has lost its last ones, and its text must
    // show that rather than make up zeros.
    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Up to 15 significant digits a number is written in full; beyond that it takes the
        // exponent form with 15 rounded digits, so 1234567890123456 becomes 1.23456789012346E+15,
        // its last digit rounded up from 56.
        QTest::newRow("whole") << 1234.0 << u"1234"_qs;
        QTest::newRow("negative whole") << -56789012345.0 << u"-56789012345"_qs;
        QTest::newRow("fifteen digits") << 123456789012345.0 << u"123456789012345"_qs;
        QTest::newRow("sixteen digits") << 1234567890123456.0 << u"1.23456789012346E+15"_qs;
        // 1E+15 has 16 digits, so it too takes the exponent form, with the trailing zeros dropped.
        QTest::newRow("ten to the fifteenth") << 1e15 << u"1E+15"_qs;
        // Nineteen digits are held as a double already off in its last digits; only 15 rounded
        // digits are shown.
        QTest::newRow("a bank account typed as a number") << 6228480012345678901.0 << u"6.22848001234568E+18"_qs;
        QTest::newRow("negative, nineteen digits") << -6228480012345678901.0 << u"-6.22848001234568E+18"_qs;
        QTest::newRow("decimal") << 123456789012.34 << u"123456789012.34"_qs;
        // 0.1 + 0.2 is 0.30000000000000004 as a double; 15 significant digits give 0.3.
        QTest::newRow("binary noise") << 0.1 + 0.2 << u"0.3"_qs;
        // 0.0001 is still written out, while 1.5e-7 takes the exponent form with a sign and two
        // exponent digits.
        QTest::newRow("small") << 0.0001 << u"0.0001"_qs;
        QTest::newRow("very small") << 1.5e-7 << u"1.5E-07"_qs;
    }

    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(LedgerFile::numberText(value), text);
    }

    void percentFormat_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("decimals");
        // -1 means the format is no percent; otherwise the number of decimals, taken from the
        // first section only. Built-in 9 and 10 are 0% and 0.00%.
        QTest::newRow("general") << 0 << QString() << -1;
        QTest::newRow("built-in 0%") << 9 << QString() << 0;
        QTest::newRow("built-in 0.00%") << 10 << QString() << 2;
        QTest::newRow("custom one decimal") << 164 << u"0.0%"_qs << 1;
        QTest::newRow("custom grouped") << 165 << u"#,##0.000%"_qs << 3;
        QTest::newRow("custom with a negative section") << 166 << u"0.00%;[Red]-0.00%"_qs << 2;
        // A percent in the negative section only does not make the format a percent.
        QTest::newRow("percent only in the negative section") << 167 << u"0.00;-0.00%"_qs << -1;
        // A % inside quotes or after a backslash is literal text.
        QTest::newRow("quoted percent sign") << 168 << u"0.00\"%\""_qs << -1;
        QTest::newRow("escaped percent sign") << 169 << u"0.00\\%"_qs << -1;
        // Optional # digits count like 0 digits: 0.0#% gives 2.
        QTest::newRow("optional digits") << 170 << u"0.0#%"_qs << 2;
    }

    void percentFormat()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(int, decimals);
        QCOMPARE(XlsxReader::percentDecimals(id, code), decimals);
    }

    // The value's digits moved two places, in decimal: never a digit lost
    // to the format, never binary noise (0.0345 * 100 is 3.4499999999999997).
    void percentText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // decimals is a minimum: 0.034512 keeps four decimals under a two-decimal format, while
        // 0.03 is padded to two.
        QTest::newRow("a rate") << 0.0345 << 2 << u"3.45%"_qs;
        QTest::newRow("more digits than the format") << 0.034512 << 2 << u"3.4512%"_qs;
        QTest::newRow("fewer digits than the format") << 0.03 << 2 << u"3.00%"_qs;
        QTest::newRow("whole percent") << 0.5 << 0 << u"50%"_qs;
        // A format with no decimals still shows 3.45, not 3.
        QTest::newRow("a rate in a format without decimals") << 0.0345 << 0 << u"3.45%"_qs;
        QTest::newRow("more than one") << 12.0 << 0 << u"1200%"_qs;
        QTest::newRow("negative") << -0.0125 << 1 << u"-1.25%"_qs;
        QTest::newRow("zero") << 0.0 << 2 << u"0.00%"_qs;
        // 0.00001 is 0.001 percent, all its digits shown.
        QTest::newRow("tiny") << 0.00001 << 0 << u"0.001%"_qs;
        // 0.30000000000000004 gives 30%, its noise not shown.
        QTest::newRow("binary noise") << 0.1 + 0.2 << 0 << u"30%"_qs;
    }

    void percentText()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(LedgerFile::percentText(value, decimals), text);
    }

    // Numbers as Excel shows them, through a workbook written by a writer:
    // percents in built-in and custom formats (a quoted or escaped % is no
    // percent), and whole numbers of more than 15 digits.
    void xlsxPercentsAndLongNumbers()
    {
        // The values of percentText again, written with formats: built-in 9 and 10, a custom
        // format with a negative section, and a quoted and an escaped % that must leave the number
        // plain.
        const QString path = m_dir.filePath(QStringLiteral("rates.xlsx"));
        lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
        QVERIFY(wb);
        lxw_worksheet *ws = workbook_add_worksheet(wb, "利率");
        lxw_format *whole = workbook_add_format(wb);
        format_set_num_format_index(whole, 9);
        lxw_format *two = workbook_add_format(wb);
        format_set_num_format_index(two, 10);
        lxw_format *one = workbook_add_format(wb);
        format_set_num_format(one, "#,##0.0%;[Red]-#,##0.0%");
        lxw_format *quoted = workbook_add_format(wb);
        format_set_num_format(quoted, "0.00\"%\"");
        lxw_format *escaped = workbook_add_format(wb);
        format_set_num_format(escaped, "0\\%");
        worksheet_write_number(ws, 0, 0, 0.0345, two);
        worksheet_write_number(ws, 0, 1, 0.034512, two);
        worksheet_write_number(ws, 0, 2, 0.5, whole);
        worksheet_write_number(ws, 0, 3, -0.0125, one);
        worksheet_write_number(ws, 0, 4, 0.0345, quoted);
        worksheet_write_number(ws, 0, 5, 12, escaped);
        // A string that looks like a percent is text and comes back unchanged.
        worksheet_write_string(ws, 0, 6, "3.45%", nullptr);
        // Whole numbers of 19, 16 and 15 digits: the first two come back in exponent form, the
        // last in full.
        worksheet_write_number(ws, 1, 0, 6228480012345678901.0, nullptr);
        worksheet_write_number(ws, 1, 1, 1234567890123456.0, nullptr);
        worksheet_write_number(ws, 1, 2, 123456789012345.0, nullptr);
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        const Result<LedgerWorkbook> r = XlsxReader::readFile(path);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(rowsText(r->sheets[0].rows), rowsText(Rows{
            {u"3.45%"_qs, u"3.4512%"_qs, u"50%"_qs, u"-1.25%"_qs, u"0.0345"_qs, u"12"_qs, u"3.45%"_qs},
            {u"6.22848001234568E+18"_qs, u"1.23456789012346E+15"_qs, u"123456789012345"_qs},
        }));
    }

    // The root tag of a worksheet as Excel 365 writes it (a dozen namespaces,
    // mc:Ignorable, an XML declaration naming UTF-8) passes the checks that
    // hostile parts meet.
    void xlsxAsExcelWritesIt()
    {
        // The declaration names UTF-8 and is followed by CRLF; the root carries prefixed
        // namespaces and attributes, elements stand before and after sheetData, and a comment
        // follows it. None of this may trip the checks xlsxHostileXml exercises.
        const QByteArray sheet =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
            "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"x14ac xr xr2 xr3\" "
            "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\" "
            "xmlns:xr=\"http://schemas.microsoft.com/office/spreadsheetml/2014/revision\" "
            "xmlns:xr2=\"http://schemas.microsoft.com/office/spreadsheetml/2015/revision2\" "
            "xmlns:xr3=\"http://schemas.microsoft.com/office/spreadsheetml/2016/revision3\" "
            "xr:uid=\"{00000000-0001-0000-0000-000000000000}\">"
            "<dimension ref=\"A1:B1\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\">"
            "<selection activeCell=\"B1\" sqref=\"B1\"/></sheetView></sheetViews>"
            "<sheetFormatPr defaultRowHeight=\"14.25\" x14ac:dyDescent=\"0.2\"/>"
            "<sheetData><row r=\"1\" spans=\"1:2\" x14ac:dyDescent=\"0.2\"><c r=\"A1\" t=\"inlineStr\"><is><t>甲公司</t></is></c>"
            "<c r=\"B1\"><v>1234.5</v></c></row></sheetData>"
            "<!-- a comment --><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
            "</worksheet>";
        const QString path = m_dir.filePath(QStringLiteral("excel.xlsx"));
        QFile::remove(path);
        QVERIFY(writeZip(path, workbookParts(sheet)));
        const Result<LedgerWorkbook> r = XlsxReader::readFile(path);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        QCOMPARE(rowsText(r->sheets[0].rows), rowsText(Rows{{u"甲公司"_qs, u"1234.5"_qs}}));
    }

    // Parts built to make the XML parser hold or do much for little: each is
    // refused with a message, whatever limit it aims at. With at most 1000
    // characters a cell, a run of text, a comment or an attribute value may
    // take 8000 + 64 KB bytes.
    void xlsxHostileXml_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QString>("message");

        const QString part = u"xl/worksheets/data.xml"_qs;
        // unreasonable is the message for XML whose structure is out of bounds; each row up to the
        // NUL byte breaks one such bound.
        const QString unreasonable = u"Excel 工作簿中的 %1 的 XML 结构不合常理"_qs.arg(part);
        const QByteArray root = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        // b is eight copies of a, so the four b's in the cell would expand to 320 characters; even
        // this small expansion is refused.
        QTest::newRow("a document type with entities")
            << "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                   + root + "<sheetData><row><c t=\"inlineStr\"><is><t>&b;&b;&b;&b;</t></is></c></row></sheetData></worksheet>"
            << unreasonable;
        // A hundred nested x elements after the rows.
        QTest::newRow("nesting without end")
            << sheetXml("<row><c><v>1</v></c></row>" + QByteArray("<x>").repeated(100) + QByteArray("</x>").repeated(100))
            << unreasonable;
        // Two hundred empty attributes on one row tag.
        QByteArray attributes = "<row";
        for (int i = 0; i < 200; ++i)
            attributes += " a" + QByteArray::number(i) + "=\"\"";
        QTest::newRow("a tag of two hundred attributes") << sheetXml(attributes + "><c><v>1</v></c></row>") << unreasonable;
        // Seventy namespace declarations on the root, p0 to p69, each bound to its own urn.
        QByteArray namespaces = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
        for (int i = 0; i < 70; ++i)
            namespaces += " xmlns:p" + QByteArray::number(i) + "=\"urn:" + QByteArray::number(i) + "\"";
        QTest::newRow("seventy namespaces") << namespaces + "><sheetData/></worksheet>" << unreasonable;
        // The declaration names UTF-16 over ASCII bytes; it is refused, while xlsxAsExcelWritesIt
        // declares UTF-8 and passes.
        QTest::newRow("UTF-16 declared") << "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + root + "<sheetData/></worksheet>"
                                         << unreasonable;
        // The explicit length, 27, keeps the NUL inside the QByteArray; built from the char
        // pointer alone it would stop at that byte.
        QTest::newRow("a NUL byte") << sheetXml(QByteArray("<row><c><v>1\0</v></c></row>", 27)) << unreasonable;
        // 102400 bytes of spaces between two rows, over 8000 + 65536 = 73536 bytes, about 71.8 KB,
        // which the message rounds to 72 KB.
        QTest::newRow("spaces without end between rows")
            << sheetXml("<row><c><v>1</v></c></row>" + QByteArray(100 * 1024, ' ') + "<row><c><v>2</v></c></row>")
            << u"Excel 工作簿中的 %1 有一段连续的内容超过 72 KB"_qs.arg(part);
        // XML forbids -- inside a comment, so each pair of hyphens becomes a hyphen and a space;
        // the body keeps its 100 KB.
        QTest::newRow("a comment without end")
            << sheetXml("<!--" + QByteArray(100 * 1024, '-').replace("--", "- ") + "-->") << u"有一段连续的内容超过 72 KB"_qs;
        // An attribute value of 102400 digits.
        QTest::newRow("an attribute value without end")
            << sheetXml("<row spans=\"" + QByteArray(100 * 1024, '1') + "\"><c><v>1</v></c></row>") << u"有一段连续的内容超过 72 KB"_qs;
        // Two runs of 600 characters, each under 1000, make one cell of 1200; the limit applies to
        // the cell, and the message names row 3.
        QTest::newRow("a cell text past the limit")
            << sheetXml("<row r=\"3\"><c t=\"inlineStr\"><is><r><t>" + QByteArray(600, 'x') + "</t></r><r><t>" + QByteArray(600, 'y')
                        + "</t></r></is></c></row>")
            << LedgerFile::tooLongField(3, 1000);
        // One value of 102400 digits, refused at the field limit for row 2 rather than with the
        // run message.
        QTest::newRow("a cell value without end")
            << sheetXml("<row r=\"2\"><c><v>" + QByteArray(100 * 1024, '7') + "</v></c></row>") << LedgerFile::tooLongField(2, 1000);
        // 600 pieces of two digits, split by empty elements, add up to 1200 characters in one
        // value.
        QTest::newRow("a cell value in many pieces")
            << sheetXml("<row r=\"4\"><c><v>" + QByteArray("12<x/>").repeated(600) + "</v></c></row>") << LedgerFile::tooLongField(4, 1000);
    }

    void xlsxHostileXml()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(QStringLiteral("hostile.xlsx"));
        QFile::remove(path);
        QVERIFY(writeZip(path, workbookParts(sheet)));
        LedgerLimits limits;
        // 1000 characters a cell; the 1 MB part cap lies above every part here, so each row meets
        // the limit it aims at and not the part cap.
        limits.maxFieldChars = 1000;
        limits.maxPartBytes = 1024 * 1024;
        const Result<LedgerWorkbook> r = XlsxReader::readFile(path, limits);
        QVERIFY(!r.ok());
        QVERIFY2(r.errorText().contains(message), qPrintable(r.errorText()));
    }

    // Every part is read once: sheets that name one part, or a part named
    // as the sheet and as the styles, would make a small file cost as much
    // as many large ones.
    void xlsxPartReadOnce_data()
    {
        QTest::addColumn<Parts>("parts");
        QTest::addColumn<QString>("message");

        const QByteArray sheet = sheetXml("<row><c><v>1</v></c></row>");
        // Forty sheets, S0 to S39, all pointing at worksheets/big.xml.
        QList<QPair<QByteArray, QByteArray>> forty;
        for (int i = 0; i < 40; ++i)
            forty.append({"S" + QByteArray::number(i), "worksheets/big.xml"});
        QTest::newRow("forty sheets naming one part")
            << bookParts(forty) + Parts{{u"xl/worksheets/big.xml"_qs, sheet}}
            << u"Excel 工作簿中的 xl/worksheets/big.xml 被引用了不止一次"_qs;
        // worksheets/big.xml relative to xl/ and /XL/Worksheets/BIG.xml absolute, differing in
        // case, must be taken as one part.
        QTest::newRow("one part under two spellings")
            << bookParts({{"A", "worksheets/big.xml"}, {"B", "/XL/Worksheets/BIG.xml"}}) + Parts{{u"xl/worksheets/big.xml"_qs, sheet}}
            << u"被引用了不止一次"_qs;
        // The styles relationship, added through extra, aims at the sheet part.
        QTest::newRow("the sheet named as the styles too")
            << bookParts({{"A", "worksheets/big.xml"}},
                         "<Relationship Id=\"rId9\" Type=\"" + RelationshipType + "styles\" Target=\"worksheets/big.xml\"/>")
                   + Parts{{u"xl/worksheets/big.xml"_qs, sheet}}
            << u"Excel 工作簿中的 xl/worksheets/big.xml 被引用了不止一次"_qs;
    }

    void xlsxPartReadOnce()
    {
        QFETCH(Parts, parts);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(QStringLiteral("once.xlsx"));
        QFile::remove(path);
        QVERIFY(writeZip(path, parts));
        const Result<LedgerWorkbook> r = XlsxReader::readFile(path);
        QVERIFY(!r.ok());
        QVERIFY2(r.errorText().contains(message), qPrintable(r.errorText()));
    }

    // What all parts of a read unpack to has a cap of its own: five sheets
    // of 300 KB each pass the cap of a part but not that of the read. One
    // sheet of them, read alone, costs one sheet.
    void xlsxUnpackedCap()
    {
        QList<QPair<QByteArray, QByteArray>> sheets;
        Parts parts;
        // Each sheet holds B2 with its index and 300 * 1024 / 12 = 25600 copies of a 12-byte empty
        // row, 307200 bytes plus the wrapper: under the 1 MB part cap, but five of them, about 1.5
        // MB, pass the 1 MB cap on a whole read.
        for (int i = 0; i < 5; ++i) {
            const QByteArray name = "s" + QByteArray::number(i) + ".xml";
            sheets.append({"S" + QByteArray::number(i), "worksheets/" + name});
            parts.append({u"xl/worksheets/"_qs + QString::fromLatin1(name),
                          sheetXml("<row><c r=\"B2\"><v>" + QByteArray::number(i) + "</v></c></row>"
                                   + QByteArray("<row r=\"3\"/>").repeated(300 * 1024 / 12))});
        }
        const QString path = m_dir.filePath(QStringLiteral("five.xlsx"));
        QFile::remove(path);
        QVERIFY(writeZip(path, bookParts(sheets) + parts));
        LedgerLimits limits;
        limits.maxPartBytes = 1024 * 1024;
        limits.maxUnpackedBytes = 1024 * 1024;

        // readFile reads every sheet and must stop at the unpacked cap, with exactly the message
        // tooMuchUnpacked builds.
        const Result<LedgerWorkbook> all = XlsxReader::readFile(path, limits);
        QVERIFY(!all.ok());
        QCOMPARE(all.errorText(), LedgerFile::tooMuchUnpacked(limits.maxUnpackedBytes));
        QVERIFY2(all.errorText().contains(u"超过 1 MB"_qs), qPrintable(all.errorText()));

        // Reading the names alone stays within the same limits.
        const Result<QStringList> names = XlsxReader::readSheetNames(path, limits);
        QVERIFY2(names.ok(), qPrintable(names.errorText()));
        QCOMPARE(*names, (QStringList{u"S0"_qs, u"S1"_qs, u"S2"_qs, u"S3"_qs, u"S4"_qs}));
        // readSheet takes a zero-based index: 2 is S2, whose B2 sits at row 1, column 1 and holds
        // 2; one sheet of 300 KB stays under the read cap.
        const Result<LedgerTable> third = XlsxReader::readSheet(path, 2, limits);
        QVERIFY2(third.ok(), qPrintable(third.errorText()));
        QCOMPARE(third->sheetName, u"S2"_qs);
        QCOMPARE(third->cell(1, 1), u"2"_qs);
        // Index 5 with five sheets is one past the end; noSuchSheet gets the index and the count.
        const Result<LedgerTable> none = XlsxReader::readSheet(path, 5, limits);
        QVERIFY(!none.ok());
        QCOMPARE(none.errorText(), LedgerFile::noSuchSheet(5, 5));
    }

    // A sheet is streamed: a limit reached stops the read where it is, and
    // what lies beyond (here a part whose checksum does not match, which
    // only reading to its end reveals) is never unpacked. Read to its end,
    // the same part is refused as broken.
    void xlsxStreamedSheet_data()
    {
        QTest::addColumn<int>("maxCells");
        QTest::addColumn<QString>("message");
        // With 100 cells allowed, the cap is met in the first rows, long before the end of the
        // part where the checksum is compared.
        QTest::newRow("the cell cap comes first") << 100 << LedgerFile::tooManyCells(100);
        // A million cells lets all 20000 be read, so the part is read to its end and the checksum
        // mismatch surfaces as the corrupt-workbook message.
        QTest::newRow("read to the end") << 1'000'000 << u"Excel 工作簿已损坏：其中的 xl/worksheets/data.xml 无法读取。"_qs;
    }

    void xlsxStreamedSheet()
    {
        QFETCH(int, maxCells);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(QStringLiteral("streamed.xlsx"));
        QFile::remove(path);
        QVERIFY(writeZip(path, workbookParts(sheetXml(numberRows(20000)))));
        // The checksum is changed after the archive is written, in both headers; breakChecksum
        // fails if either was not found.
        QVERIFY(breakChecksum(path, "xl/worksheets/data.xml"));
        LedgerLimits limits;
        limits.maxCells = maxCells;
        const Result<LedgerWorkbook> r = XlsxReader::readFile(path, limits);
        QVERIFY(!r.ok());
        // The whole message must match, not only a part of it.
        QCOMPARE(r.errorText(), message);
    }

    // One long shared string shown by many cells is one text they share
    // (counted once against the text a read may hold); a shared string
    // longer than a cell may be is refused where a cell shows it, and
    // harmless where none does.
    void xlsxLongSharedString()
    {
        // A million characters, three bytes each in UTF-8, so the strings part holds about 3 MB;
        // string 0 is short.
        const QString text(1'000'000, u'长');
        const QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>短</t></si><si><t>"
                                   + text.toUtf8() + "</t></si></sst>";
        // Row 1 shows string 0; rows 2 to 301 show string 1 in two cells each, 600 cells.
        QByteArray rows = "<row r=\"1\"><c t=\"s\"><v>0</v></c></row>";
        for (int i = 2; i <= 301; ++i)
            rows += "<row r=\"" + QByteArray::number(i) + "\"><c t=\"s\"><v>1</v></c><c t=\"s\"><v>1</v></c></row>";
        const QString path = m_dir.filePath(QStringLiteral("shared.xlsx"));
        QFile::remove(path);
        QVERIFY(writeZip(path, workbookParts(sheetXml(rows), strings)));

        // 600 cells of 2 MB each would be 1.2 GB, five times the text a
        // read may hold.
        const Result<LedgerWorkbook> r = XlsxReader::readFile(path);
        QVERIFY2(r.ok(), qPrintable(r.errorText()));
        const LedgerTable &t = r->sheets[0];
        QCOMPARE(t.rowCount(), 301);
        QCOMPARE(t.rows[0][0], u"短"_qs);
        QCOMPARE(t.rows[1][0], text);
        // Equal constData for every cell means all 600 share the buffer of one QString instead of
        // holding copies.
        for (int row = 1; row <= 300; ++row) {
            QCOMPARE(t.rows[size_t(row)][0].constData(), t.rows[1][0].constData());
            QCOMPARE(t.rows[size_t(row)][1].constData(), t.rows[1][0].constData());
        }

        LedgerLimits limits;
        // One character under the string's length: the first cell that shows it, in row 2, must be
        // refused.
        limits.maxFieldChars = 999'999;
        const Result<LedgerWorkbook> tooLong = XlsxReader::readFile(path, limits);
        QVERIFY(!tooLong.ok());
        QCOMPARE(tooLong.errorText(), LedgerFile::tooLongField(2, 999'999));

        QFile::remove(path);
        // Only string 0 is shown, so the over-long string 1 is never a cell and the read succeeds
        // under the same limit.
        QVERIFY(writeZip(path, workbookParts(sheetXml("<row><c t=\"s\"><v>0</v></c></row>"), strings)));
        const Result<LedgerWorkbook> unused = XlsxReader::readFile(path, limits);
        QVERIFY2(unused.ok(), qPrintable(unused.errorText()));
        QCOMPARE(unused->sheets[0].cell(0, 0), u"短"_qs);
    }

    // The text a read holds has a cap (that of a part): texts written in
    // each cell count for each cell, a shared one once.
    void xlsxTextCap_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("ok");
        // Three copies of the text written inline must be refused, while one shared copy shown by
        // three cells must pass.
        QTest::newRow("three inline texts") << false << false;
        QTest::newRow("one shared text in three cells") << true << true;
    }

    void xlsxTextCap()
    {
        QFETCH(bool, shared);
        QFETCH(bool, ok);
        // 200000 one-byte characters: three inline copies hold 600000 characters, one shared copy
        // 200000.
        const QByteArray text(200'000, 'x');
        // shared picks a cell pointing at string 0; otherwise the cell holds the text inline. The
        // strings part is written in both rows, so only the cells differ.
        const QByteArray cell = shared ? QByteArray("<c t=\"s\"><v>0</v></c>") : "<c t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
        const QByteArray strings = "<sst><si><t>" + text + "</t></si></sst>";
        const QString path = m_dir.filePath(QStringLiteral("text.xlsx"));
        QFile::remove(path);
        QVERIFY(writeZip(path, workbookParts(sheetXml("<row>" + cell.repeated(3) + "</row>"), strings)));
        LedgerLimits limits;
        // maxPartBytes also sets the cap on the text a read holds, so this is the 1 MB the message
        // names.
        limits.maxPartBytes = 1024 * 1024;
        const Result<LedgerWorkbook> r = XlsxReader::readFile(path, limits);
        QCOMPARE(r.ok(), ok);
        if (ok)
            QCOMPARE(r->sheets[0].rows[0].size(), 3);
        else
            QCOMPARE(r.errorText(), u"Excel 工作簿中的文字超过 1 MB，不像正常的工作簿，没有读入。"_qs);
    }
};

// The class declares Q_OBJECT inside this .cpp, so its moc output is included right after, at the
// end of the file.
TAVO_TEST_MAIN(TestLedgerFiles)
#include "tst_ledgerfiles.moc"
