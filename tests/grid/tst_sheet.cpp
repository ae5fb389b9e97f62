/*
 * Tests of Sheet, the grid model, and of NumberFormat: each slot builds a small sheet, changes one
 * aspect of it and compares what the sheet reports afterwards, including the notifications its
 * SheetNotifier sends. The helpers label column 1 or row 1 with "r<row>" or "c<col>" and read the
 * labels back as string lists, so a move of rows or columns shows up as a reordered list.
 * Data-driven slots give expected labels as comma-separated strings, where an empty item stands
 * for a blank cell. Cells, rows and columns count from 1; index 0 is the header row or column, and
 * -1 addresses a whole row or column.
 */
#include "grid/NumberFormat.h"
#include "grid/Sheet.h"
#include "grid/SheetNotifier.h"
#include "TestSupport.h"

#include <QSignalSpy>

using Spans = QList<SheetSpan>;
// Registers SheetSpan with the meta-type system, which QTest::addColumn<Spans> and QFETCH need in
// order to carry span lists as test data.
Q_DECLARE_METATYPE(SheetSpan)

namespace {

// Column 1 of every row holds "r<row>", so moves of rows can be read back.
Sheet numberedSheet(int cols, int rows)
{
    Sheet s(cols, rows);
    // Rows start at 1 because row 0 holds the column headers.
    for (int r = 1; r <= rows; ++r)
        s.setCellText(1, r, QStringLiteral("r%1").arg(r));
    return s;
}

// One label per row from top to bottom; an empty string marks a row that came in blank.
QStringList column1(const Sheet &s)
{
    QStringList out;
    for (int r = 1; r <= s.rowCount(); ++r)
        out << s.cellText(1, r);
    return out;
}

// Row 1 of every column holds "c<col>".
QStringList row1(const Sheet &s)
{
    QStringList out;
    // Starts at column 1, since column 0 holds the row headers.
    for (int c = 1; c <= s.columnCount(); ++c)
        out << s.cellText(c, 1);
    return out;
}

Spans allSpans(const Sheet &s)
{
    // Copies the sheet's spans into a QList, so QCOMPARE can compare them with the expected list
    // and print both on failure.
    return Spans(s.spans().begin(), s.spans().end());
}

QStringList split(const QString &list)
{
    // KeepEmptyParts keeps blank items, so ",r1" yields two items, the first being an empty cell.
    return list.split(u',', Qt::KeepEmptyParts);
}

} // namespace

class TestSheet : public QObject
{
    Q_OBJECT
private slots:
    void sizesAndDefaults()
    {
        Sheet s(12, 40);
        QCOMPARE(s.columnCount(), 12);
        QCOMPARE(s.rowCount(), 40);
        QCOMPARE(s.cellText(3, 3), QString());
        QCOMPARE(s.cellStyle(3, 3), SheetStyle());
        QCOMPARE(s.cellStyle(3, 3).fontName, QStringLiteral("宋体"));
        QCOMPARE(s.rowHeight(5), Sheet::DefaultRowHeight);
        QCOMPARE(s.columnWidth(5), Sheet::DefaultColumnWidth);
        // Sizes and cells out of range are refused with false and change nothing; the sheet has 12
        // columns and 40 rows, so column 13 and row 41 are both one past the end.
        QVERIFY(!s.setRowCount(-1));
        QVERIFY(!s.setRowCount(Sheet::MaxRows + 1));
        QVERIFY(!s.setColumnCount(Sheet::MaxColumns + 1));
        QVERIFY(!s.setCellText(13, 1, QStringLiteral("x")));
        QVERIFY(!s.setCellText(1, 41, QStringLiteral("x")));
        QCOMPARE(s.cellText(13, 1), QString());
    }

    void headersAreRowAndColumnZero()
    {
        Sheet s(3, 3);
        s.setColumnHeaderText(2, QStringLiteral("客户名称"));
        s.setRowHeaderText(3, QStringLiteral("1"));
        // Column headers live in row 0 and row headers in column 0, so cellText reaches them with
        // a zero index.
        QCOMPARE(s.cellText(2, 0), QStringLiteral("客户名称"));
        QCOMPARE(s.cellText(0, 3), QStringLiteral("1"));
        QCOMPARE(s.rowHeaderText(3), QStringLiteral("1"));
        // Headers are not data.
        QCOMPARE(s.lastUsedRow(), 0);
        QCOMPARE(s.lastUsedColumn(), 0);
    }

    // A whole row of texts at once, as the record grids are filled: the
    // texts land as cell by cell, the row header stays, what cannot be a
    // cell's text is left out, a copy of the sheet keeps its own row.
    void setRowTextsReplacesTheCells()
    {
        Sheet s(4, 3);
        s.setRowHeaderText(2, QStringLiteral("1"));
        s.setCellText(4, 2, QStringLiteral("old"));
        const Sheet before = s;
        QSignalSpy cells(s.notifier(), &SheetNotifier::cellsChanged);
        QVERIFY(s.setRowTexts(2, {{1, QStringLiteral("17")},
                                  {2, QStringLiteral("甲公司")},
                                  {2, QStringLiteral("twice")},   // not after column 2: left out
                                  {3, QString()},                 // empty: left out
                                  {5, QStringLiteral("beyond")}})); // no column 5
        // Row 1 stays untouched by a call on row 2.
        QCOMPARE(row1(s), (QStringList{QString(), QString(), QString(), QString()}));
        QStringList row2;
        for (int c = 0; c <= 4; ++c)
            row2 << s.cellText(c, 2);
        // Column 4's "old" is gone: the call replaces every cell of the row rather than merging,
        // while column 0, the row header, stays.
        QCOMPARE(row2, (QStringList{"1", "17", "甲公司", "", ""}));
        // Only non-empty entries are counted: the header "1" and columns 1 and 2 make three.
        QCOMPARE(s.rowTexts(2).size(), size_t(3)); // the header and two cells
        // The whole row change is reported as a single cellsChanged signal.
        QCOMPARE(cells.size(), 1);
        // The copy taken before the call keeps its own row: still "old" in column 4 and nothing in
        // column 1.
        QCOMPARE(before.cellText(4, 2), QStringLiteral("old"));
        QCOMPARE(before.cellText(1, 2), QString());

        // An empty list clears the row's cells but not its header.
        QVERIFY(s.setRowTexts(2, {}));
        QCOMPARE(s.cellText(1, 2), QString());
        QCOMPARE(s.rowHeaderText(2), QStringLiteral("1"));
        // Row 3 has no header and no texts, so its list stays empty after clearing.
        QVERIFY(s.setRowTexts(3, {}));
        QVERIFY(s.rowTexts(3).empty());
        // Row 0 is the header row and row 4 is one past the last of three rows, so both calls are
        // refused and, as checked next, nothing reaches the header row.
        QVERIFY(!s.setRowTexts(0, {{1, QStringLiteral("header row")}}));
        QVERIFY(!s.setRowTexts(4, {{1, QStringLiteral("no such row")}}));
        QCOMPARE(s.cellText(1, 0), QString());
    }

    void shrinkingDropsWhatFallsAway()
    {
        Sheet s = numberedSheet(5, 10);
        s.setCellText(5, 2, QStringLiteral("far right"));
        s.addCellSpan(2, 8, 2, 3); // rows 8..10
        s.addCellSpan(4, 1, 2, 1); // columns 4..5
        s.setRowCount(9);
        s.setColumnCount(4);
        QCOMPARE(s.rowCount(), 9);
        QCOMPARE(s.columnCount(), 4);
        // The span over rows 8..10 loses row 10 and keeps 2 x 2; the span over columns 4..5, cut
        // to column 4, would be 1 x 1 and is dropped.
        QCOMPARE(allSpans(s), (Spans{{2, 8, 2, 2}})); // clipped; the 1 x 1 rest is gone
        // Growing back does not restore anything: the returning row 10 and column 5 come back
        // blank.
        s.setRowCount(10);
        s.setColumnCount(5);
        QCOMPARE(s.cellText(1, 10), QString());
        QCOMPARE(s.cellText(5, 2), QString());
    }

    void spans_data()
    {
        QTest::addColumn<Spans>("added");
        QTest::addColumn<Spans>("expected");
        QTest::newRow("one") << Spans{{2, 5, 3, 2}} << Spans{{2, 5, 3, 2}};
        QTest::newRow("sorted by row then column")
            << Spans{{4, 7, 2, 1}, {1, 2, 2, 2}, {1, 7, 2, 1}} << Spans{{1, 2, 2, 2}, {1, 7, 2, 1}, {4, 7, 2, 1}};
        // A span that overlaps an earlier one removes the earlier one entirely instead of merging
        // with it.
        QTest::newRow("overlap replaces") << Spans{{2, 2, 3, 3}, {3, 3, 2, 2}} << Spans{{3, 3, 2, 2}};
        // The third span overlaps both earlier ones, so both go and only it remains.
        QTest::newRow("new span swallows two") << Spans{{1, 1, 2, 1}, {1, 3, 2, 1}, {1, 1, 2, 3}}
                                               << Spans{{1, 1, 2, 3}};
        // Spans that only share an edge all stay, kept in row-then-column order.
        QTest::newRow("touching is not overlapping") << Spans{{1, 1, 2, 2}, {3, 1, 2, 2}, {1, 3, 4, 1}}
                                                     << Spans{{1, 1, 2, 2}, {3, 1, 2, 2}, {1, 3, 4, 1}};
        // A 1 x 1 span at the anchor removes the span there and adds nothing, since a single cell
        // is not kept as a span.
        QTest::newRow("1x1 splits") << Spans{{2, 2, 3, 2}, {2, 2, 1, 1}} << Spans{};
        // In the 10 x 20 sheet a 5 x 5 span anchored at (9, 19) keeps only columns 9..10 and rows
        // 19..20.
        QTest::newRow("clipped to the sheet") << Spans{{9, 19, 5, 5}} << Spans{{9, 19, 2, 2}};
        // Anchors beyond column 10, beyond row 20 or in column 0 are rejected rather than clipped.
        QTest::newRow("outside refused") << Spans{{11, 1, 2, 2}, {1, 21, 2, 2}, {0, 1, 2, 2}} << Spans{};
        // Cells in rows 2..15 of column 1 must report the span anchored at row 1, so the lookup
        // has to reach spans that start rows above the cell asked about.
        QTest::newRow("tall span found from below") << Spans{{1, 1, 1, 15}, {2, 10, 2, 1}}
                                                    << Spans{{1, 1, 1, 15}, {2, 10, 2, 1}};
    }
    void spans()
    {
        QFETCH(Spans, added);
        QFETCH(Spans, expected);
        Sheet s(10, 20);
        for (const SheetSpan &sp : added)
            s.addCellSpan(sp.col, sp.row, sp.cols, sp.rows);
        QCOMPARE(allSpans(s), expected);
        // Every cell reports the span that holds it.
        for (int r = 1; r <= 20; ++r) {
            for (int c = 1; c <= 10; ++c) {
                // Each cell's expected holder is found by brute force over the expected list and
                // compared with what cellSpan reports; a cell in no span reports itself as a 1 x 1
                // span with status None.
                const SheetSpanInfo info = s.cellSpan(c, r);
                auto holder = std::find_if(expected.begin(), expected.end(),
                                           [&](const SheetSpan &sp) { return sp.contains(c, r); });
                if (holder == expected.end()) {
                    QCOMPARE(info.status, SpanStatus::None);
                    QCOMPARE(info.span, (SheetSpan{c, r, 1, 1}));
                } else {
                    QCOMPARE(info.span, *holder);
                    // The top-left cell of a span is its anchor; every other cell it covers is
                    // Inside.
                    QCOMPARE(info.status, (holder->col == c && holder->row == r) ? SpanStatus::Anchor
                                                                                  : SpanStatus::Inside);
                }
            }
        }
    }

    void removeSpan()
    {
        Sheet s(10, 20);
        s.addCellSpan(2, 5, 3, 2);
        s.addCellSpan(2, 9, 3, 2);
        // (1, 1) lies in no span, so nothing is removed and false comes back.
        QVERIFY(!s.removeCellSpan(1, 1));
        QVERIFY(s.removeCellSpan(4, 6)); // a covered cell names its span
        QCOMPARE(allSpans(s), (Spans{{2, 9, 3, 2}}));
        // SheetRange::all() covers every cell, so every span goes.
        s.removeSpans(SheetRange::all());
        QVERIFY(s.spans().empty());
        s.addCellSpan(1, 1, 2, 2);
        s.addCellSpan(1, 10, 2, 2);
        // The span anchored at row 10 lies outside rows 1..5 and is not returned.
        QCOMPARE(s.spansInRows(1, 5), (std::vector<SheetSpan>{{1, 1, 2, 2}}));
    }

    void copyRowRange_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("dest");
        QTest::addColumn<QString>("result");
        // Rows 1..3 land on rows 5..7 and overwrite r5..r7; row 8 keeps r8.
        QTest::newRow("block below") << 1 << 3 << 5 << "r1,r2,r3,r4,r1,r2,r3,r8";
        // From row 7 only two rows remain in the 8-row sheet, so r1 and r2 land and r3 is dropped.
        QTest::newRow("clipped at the end") << 1 << 3 << 7 << "r1,r2,r3,r4,r5,r6,r1,r2";
        // Rows 3..6 end up as r1..r4, so the source is read as it was before the copy began, not
        // after its first rows were overwritten.
        QTest::newRow("overlapping down") << 1 << 4 << 3 << "r1,r2,r1,r2,r3,r4,r7,r8";
        // Rows 1..4 become r3..r6, and rows 5..6 keep r5 and r6.
        QTest::newRow("overlapping up") << 3 << 6 << 1 << "r3,r4,r5,r6,r5,r6,r7,r8";
        QTest::newRow("onto itself") << 2 << 4 << 2 << "r1,r2,r3,r4,r5,r6,r7,r8";
        // A range whose first row is past its last row changes nothing.
        QTest::newRow("bad range") << 4 << 2 << 6 << "r1,r2,r3,r4,r5,r6,r7,r8";
        // A source range reaching past row 8 is not clipped: the sheet stays unchanged.
        QTest::newRow("beyond the sheet") << 7 << 9 << 1 << "r1,r2,r3,r4,r5,r6,r7,r8";
    }
    void copyRowRange()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, dest);
        QFETCH(QString, result);
        Sheet s = numberedSheet(3, 8);
        s.copyRowRange(first, last, dest);
        QCOMPARE(column1(s), split(result));
    }

    void copyRowRangeTakesFormatsNotSpans()
    {
        Sheet s(4, 10);
        s.setCellText(2, 1, QStringLiteral("致：{客户名称}"));
        s.setFontBold({2, 1}, true);
        s.setCellBorder({1, 2, 4, 2}, BorderMask::Bottom);
        s.setRowHeight(2, 600);
        s.addCellSpan(2, 1, 3, 1);
        s.setRowPageBreak(1, true);
        s.setRowHidden(2, true);
        // Rows 1..2 land on rows 5..6: texts, styles, borders and row heights come along, while
        // spans, page breaks and hidden flags stay behind, as the checks below show.
        s.copyRowRange(1, 2, 5);
        QCOMPARE(s.cellText(2, 5), QStringLiteral("致：{客户名称}"));
        QVERIFY(s.cellStyle(2, 5).bold);
        QCOMPARE(s.cellStyle(3, 6).borders[BorderBottom].line, BorderLine::Thin);
        QCOMPARE(s.rowHeight(6), 600);
        QCOMPARE(s.cellSpan(2, 5).status, SpanStatus::None);
        QVERIFY(!s.rowPageBreak(5));
        QVERIFY(!s.isRowHidden(6));
        // The copy is independent of its source.
        s.setCellText(2, 5, QStringLiteral("致：甲公司"));
        s.setFontItalic({2, 5}, true);
        QCOMPARE(s.cellText(2, 1), QStringLiteral("致：{客户名称}"));
        QVERIFY(!s.cellStyle(2, 1).italic);
        // The copy keeps the bold it took from row 1.
        QVERIFY(s.cellStyle(2, 5).bold);
    }

    void insertRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("result");
        QTest::addColumn<Spans>("spans");
        QTest::addColumn<QList<int>>("breaks");
        // Before: spans (2,2,2x2) over rows 2..3 and (1,5,3x1) at row 5; break before row 4.
        QTest::newRow("at the top") << 1 << 2 << "," ",r1,r2,r3,r4,r5,r6" << Spans{{2, 4, 2, 2}, {1, 7, 3, 1}}
                                    << QList<int>{6};
        // Inserting at row 3, inside the span over rows 2..3, makes it three rows high; the span
        // and the break below move down one.
        QTest::newRow("inside a span grows it") << 3 << 1 << "r1,r2,,r3,r4,r5,r6,r7"
                                                << Spans{{2, 2, 2, 3}, {1, 6, 3, 1}} << QList<int>{5};
        // The row count stays at 8, so the inserted row pushes r8 off the bottom.
        QTest::newRow("below everything") << 7 << 1 << "r1,r2,r3,r4,r5,r6,,r7" << Spans{{2, 2, 2, 2}, {1, 5, 3, 1}}
                                          << QList<int>{4};
        // Only two of the five rows fit from row 7, so r7 and r8 fall off and nothing else moves.
        QTest::newRow("more than fit") << 7 << 5 << "r1,r2,r3,r4,r5,r6,," << Spans{{2, 2, 2, 2}, {1, 5, 3, 1}}
                                       << QList<int>{4};
        // The span at row 5 would move to row 9, past the sheet, and is dropped; the break moves
        // from row 4 to row 8.
        QTest::newRow("pushes a span out") << 2 << 4 << "r1,,,,,r2,r3,r4" << Spans{{2, 6, 2, 2}}
                                           << QList<int>{8};
        // Row 9 is past the 8-row sheet, so nothing changes.
        QTest::newRow("bad row") << 9 << 1 << "r1,r2,r3,r4,r5,r6,r7,r8" << Spans{{2, 2, 2, 2}, {1, 5, 3, 1}}
                                 << QList<int>{4};
    }
    void insertRows()
    {
        QFETCH(int, row);
        QFETCH(int, count);
        QFETCH(QString, result);
        QFETCH(Spans, spans);
        QFETCH(QList<int>, breaks);
        Sheet s = numberedSheet(4, 8);
        s.addCellSpan(2, 2, 2, 2);
        s.addCellSpan(1, 5, 3, 1);
        s.setRowPageBreak(4, true);
        // Hidden flag and item data sit on the same row as the page break, so the loop below can
        // expect them on whatever row the break moved to.
        s.setRowHidden(4, true);
        s.setRowItemData(4, 7);
        s.insertRows(row, count);
        // insertRows keeps the row count fixed and pushes rows off the bottom instead of growing
        // the sheet.
        QCOMPARE(s.rowCount(), 8);
        QCOMPARE(column1(s), split(result));
        QCOMPARE(allSpans(s), spans);
        const std::vector<int> b = s.pageBreakRows();
        QCOMPARE(QList<int>(b.begin(), b.end()), breaks);
        // Hidden flag and item data travel with the page-break row.
        for (int r = 1; r <= 8; ++r) {
            QCOMPARE(s.isRowHidden(r), breaks.contains(r));
            QCOMPARE(s.rowItemData(r), breaks.contains(r) ? 7 : 0);
        }
    }

    void deleteRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("result");
        QTest::addColumn<Spans>("spans");
        QTest::addColumn<QList<int>>("breaks");
        // Before: spans (2,2,2x2) rows 2..3, (1,5,3x1) row 5, (4,6,1x3) rows 6..8; break before 4.
        QTest::newRow("first row") << 1 << 1 << "r2,r3,r4,r5,r6,r7,r8,"
                                   << Spans{{2, 1, 2, 2}, {1, 4, 3, 1}, {4, 5, 1, 3}} << QList<int>{3};
        QTest::newRow("shrinks a span") << 3 << 1 << "r1,r2,r4,r5,r6,r7,r8,"
                                        << Spans{{2, 2, 2, 1}, {1, 4, 3, 1}, {4, 5, 1, 3}} << QList<int>{3};
        // Deleting the span's anchor row leaves a one-row span whose anchor is the row that moved
        // up into row 2.
        QTest::newRow("removes the anchor row") << 2 << 1 << "r1,r3,r4,r5,r6,r7,r8,"
                                                << Spans{{2, 2, 2, 1}, {1, 4, 3, 1}, {4, 5, 1, 3}} << QList<int>{3};
        // The one-row span at row 5 goes with its row; the break above it stays at row 4.
        QTest::newRow("whole span gone") << 5 << 1 << "r1,r2,r3,r4,r6,r7,r8,"
                                         << Spans{{2, 2, 2, 2}, {4, 5, 1, 3}} << QList<int>{4};
        // Deleting rows 6..7 leaves one row of the tall span, a 1 x 1 rest, which is dropped.
        QTest::newRow("part of a tall span") << 6 << 2 << "r1,r2,r3,r4,r5,r8,,"
                                             << Spans{{2, 2, 2, 2}, {1, 5, 3, 1}} << QList<int>{4};
        // Only rows 7..8 exist from row 7, so just those two go; the tall span keeps only row 6, a
        // 1 x 1 rest, and is dropped.
        QTest::newRow("more than there are") << 7 << 9 << "r1,r2,r3,r4,r5,r6,,"
                                             << Spans{{2, 2, 2, 2}, {1, 5, 3, 1}} << QList<int>{4};
    }
    void deleteRows()
    {
        QFETCH(int, row);
        QFETCH(int, count);
        QFETCH(QString, result);
        QFETCH(Spans, spans);
        QFETCH(QList<int>, breaks);
        Sheet s = numberedSheet(4, 8);
        s.addCellSpan(2, 2, 2, 2);
        s.addCellSpan(1, 5, 3, 1);
        s.addCellSpan(4, 6, 1, 3);
        s.setRowPageBreak(4, true);
        s.deleteRows(row, count);
        QCOMPARE(s.rowCount(), 8);
        QCOMPARE(column1(s), split(result));
        QCOMPARE(allSpans(s), spans);
        const std::vector<int> b = s.pageBreakRows();
        QCOMPARE(QList<int>(b.begin(), b.end()), breaks);
    }

    void insertDeleteColumns_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("result");
        QTest::addColumn<Spans>("spans");
        QTest::addColumn<QString>("headers");
        // Before: spans (2,1,2x2) columns 2..3 and (5,3,2x1) columns 5..6.
        QTest::newRow("insert at 1") << true << 1 << 1 << ",c1,c2,c3,c4,c5" << Spans{{3, 1, 2, 2}}
                                     << ",h1,h2,h3,h4,h5";
        // Two columns inserted inside the span over columns 2..3 widen it to four; the other span
        // is pushed past column 6 and dropped.
        QTest::newRow("insert inside a span") << true << 3 << 2 << "c1,c2,,,c3,c4"
                                              << Spans{{2, 1, 4, 2}} << "h1,h2,,,h3,h4";
        // Deleting moves the columns to the right left by one and leaves a blank column at the
        // end, headers included.
        QTest::newRow("delete 1") << false << 1 << 1 << "c2,c3,c4,c5,c6," << Spans{{1, 1, 2, 2}, {4, 3, 2, 1}}
                                  << "h2,h3,h4,h5,h6,";
        // The span over columns 2..3 narrows to one column but keeps its two rows, so as 1 x 2 it
        // stays.
        QTest::newRow("delete inside span") << false << 3 << 1 << "c1,c2,c4,c5,c6,"
                                            << Spans{{2, 1, 1, 2}, {4, 3, 2, 1}} << "h1,h2,h4,h5,h6,";
        // Deleting column 5 leaves the second span as a 1 x 1 at column 5, which is dropped.
        QTest::newRow("delete span's anchor column") << false << 5 << 1 << "c1,c2,c3,c4,c6,"
                                                     << Spans{{2, 1, 2, 2}} << "h1,h2,h3,h4,h6,";
    }
    void insertDeleteColumns()
    {
        QFETCH(bool, insert);
        QFETCH(int, col);
        QFETCH(int, count);
        QFETCH(QString, result);
        QFETCH(Spans, spans);
        QFETCH(QString, headers);
        Sheet s(6, 4);
        for (int c = 1; c <= 6; ++c) {
            s.setCellText(c, 1, QStringLiteral("c%1").arg(c));
            s.setColumnHeaderText(c, QStringLiteral("h%1").arg(c));
            // The item data equals the column number, so the check below can derive it from the
            // label: "c4" gives 4, and an inserted blank column gives 0.
            s.setColumnItemData(c, c);
        }
        // Only the cell labelled c3 is bold, so the bold can be followed to wherever that cell
        // moves.
        s.setFontBold({3, 1}, true);
        s.addCellSpan(2, 1, 2, 2);
        s.addCellSpan(5, 3, 2, 1);
        // Both branches leave the column count at 6, which the next check relies on.
        insert ? s.insertColumns(col, count) : s.deleteColumns(col, count);
        QCOMPARE(s.columnCount(), 6);
        QCOMPARE(row1(s), split(result));
        QCOMPARE(allSpans(s), spans);
        QStringList h;
        for (int c = 1; c <= 6; ++c)
            h << s.columnHeaderText(c);
        QCOMPARE(h, split(headers));
        // Formats and item data move with the cells.
        for (int c = 1; c <= 6; ++c) {
            // The bold follows the text "c3" and no other cell gets it.
            QCOMPARE(s.cellStyle(c, 1).bold, s.cellText(c, 1) == QLatin1String("c3"));
            const QString text = s.cellText(c, 1);
            QCOMPARE(s.columnItemData(c), text.isEmpty() ? 0 : text.mid(1).toInt());
        }
    }

    void lastUsed_data()
    {
        QTest::addColumn<QList<QPoint>>("cells"); // (col, row) with text
        // A null QPoint means no cell is formatted.
        QTest::addColumn<QPoint>("formatted");    // (0,0) = none
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<int>("lastCol");
        QTest::addColumn<int>("lastRowFormats");
        QTest::addColumn<int>("lastColFormats");
        QTest::newRow("empty") << QList<QPoint>{} << QPoint() << 0 << 0 << 0 << 0;
        QTest::newRow("one cell") << QList<QPoint>{{9, 38}} << QPoint() << 38 << 9 << 38 << 9;
        QTest::newRow("spread out") << QList<QPoint>{{2, 5}, {7, 3}, {1, 30}} << QPoint() << 30 << 7 << 30 << 7;
        // A bordered cell at (11, 40) counts only when formats are included: 40 and 11 with
        // formats, 5 and 2 without.
        QTest::newRow("format below and right") << QList<QPoint>{{2, 5}} << QPoint(11, 40) << 5 << 2 << 40 << 11;
        QTest::newRow("format only") << QList<QPoint>{} << QPoint(3, 4) << 0 << 0 << 4 << 3;
    }
    void lastUsed()
    {
        QFETCH(QList<QPoint>, cells);
        QFETCH(QPoint, formatted);
        QFETCH(int, lastRow);
        QFETCH(int, lastCol);
        QFETCH(int, lastRowFormats);
        QFETCH(int, lastColFormats);
        Sheet s(12, 50);
        for (const QPoint &p : cells)
            s.setCellText(p.x(), p.y(), QStringLiteral("x"));
        if (!formatted.isNull())
            s.setCellBorder({formatted.x(), formatted.y()}, BorderMask::All);
        // Headers are set in the last column and the last row so every row shows that headers
        // never count toward the last used cell.
        s.setColumnHeaderText(12, QStringLiteral("header"));
        s.setRowHeaderText(50, QStringLiteral("1"));
        QCOMPARE(s.lastUsedRow(), lastRow);
        QCOMPARE(s.lastUsedColumn(), lastCol);
        QCOMPARE(s.lastUsedRow(true), lastRowFormats);
        QCOMPARE(s.lastUsedColumn(true), lastColFormats);
        // Clearing the texts brings it back to the formats only.
        s.clearRange(SheetRange::all());
        QCOMPARE(s.lastUsedRow(), 0);
        QCOMPARE(s.lastUsedRow(true), formatted.isNull() ? 0 : formatted.y());
    }

    void numberCells_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("display");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("hasValue");
        QTest::newRow("amount") << "#,##0.00" << "12000.5" << "12,000.50" << 12000.5 << true;
        QTest::newRow("typed with commas") << "#,##0.00" << "1,234,567.891" << "1,234,567.89" << 1234567.891 << true;
        QTest::newRow("zero") << "#,##0.00" << "0" << "0.00" << 0.0 << true;
        QTest::newRow("987.5") << "#,##0.00" << "987.5" << "987.50" << 987.5 << true;
        QTest::newRow("negative") << "#,##0.00" << "-1234.5" << "-1,234.50" << -1234.5 << true;
        // A number in parentheses is read as negative.
        QTest::newRow("parentheses") << "#,##0.00" << "(12.5)" << "-12.50" << -12.5 << true;
        // 1.005 as a double lies just below the halfway point, yet it shows 1.01, so rounding
        // works on the number as written rather than on its binary value.
        QTest::newRow("half up") << "#,##0.00" << "1.005" << "1.01" << 1.005 << true;
        // Halves round away from zero, so -0.25 becomes -0.3, not -0.2.
        QTest::newRow("half away from zero") << "0.0" << "-0.25" << "-0.3" << -0.25 << true;
        // A negative value that rounds to zero is shown without a minus sign.
        QTest::newRow("rounds to zero") << "0.00" << "-0.001" << "0.00" << -0.001 << true;
        // The carry runs through every digit and adds a digit group: 999999.995 becomes
        // 1,000,000.00.
        QTest::newRow("carry") << "#,##0.00" << "999999.995" << "1,000,000.00" << 999999.995 << true;
        // Zeros pad to four digits; a wider number is shown in full rather than cut.
        QTest::newRow("letter number") << "0000" << "12" << "0012" << 12.0 << true;
        QTest::newRow("wide letter number") << "0000" << "12345" << "12345" << 12345.0 << true;
        // Decimals marked with # appear only when needed: 2.5 keeps one decimal, 2.567 fills both.
        QTest::newRow("optional decimals") << "0.0#" << "2.5" << "2.5" << 2.5 << true;
        QTest::newRow("optional decimals used") << "0.0#" << "2.567" << "2.57" << 2.567 << true;
        // The percent sign multiplies by 100: 0.125 shows as 12.5%.
        QTest::newRow("percent") << "0.0%" << "0.125" << "12.5%" << 0.125 << true;
        // Text in double quotes is copied as it stands around the formatted number.
        QTest::newRow("literal") << "\"¥\"#,##0.00\"元\"" << "1500" << "¥1,500.00元" << 1500.0 << true;
        // With no format the plain number is shown, dropping the trailing zero of "1500.250".
        QTest::newRow("no format") << "" << "1500.250" << "1500.25" << 1500.25 << true;
        // Large values are written out in full digits, with no exponent.
        QTest::newRow("huge") << "#,##0" << "1e23" << "100,000,000,000,000,000,000,000" << 1e23 << true;
        QTest::newRow("tiny") << "0.00" << "1e-300" << "0.00" << 1e-300 << true;
        // Twenty required decimals of 0.1 show as 0.1 followed by zeros, without the binary digits
        // beyond the shortest form.
        QTest::newRow("many decimals") << QString("0." + QString(20, u'0')) << "0.1"
                                       << QString("0.1" + QString(19, u'0')) << 0.1 << true;
        QTest::newRow("long padding") << QString(70, u'0') << "5" << QString(QString(69, u'0') + "5") << 5.0 << true;
        // Text that is not a number is shown as typed and has no value.
        QTest::newRow("not a number") << "#,##0.00" << "abc" << "abc" << 0.0 << false;
        QTest::newRow("no nan") << "#,##0.00" << "nan" << "nan" << 0.0 << false;
        QTest::newRow("empty") << "#,##0.00" << "" << "" << 0.0 << false;
    }
    void numberCells()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        QFETCH(QString, display);
        QFETCH(double, value);
        QFETCH(bool, hasValue);
        Sheet s(3, 3);
        // Row -1 addresses the whole of column 2, so the type and format apply to every cell in
        // it.
        s.setCellType({2, -1}, CellType::Number);
        s.setNumberFormat({2, -1}, format);
        s.setCellText(2, 2, text);
        QCOMPARE(s.cellText(2, 2), text); // stored as given
        QCOMPARE(s.displayText(2, 2), display);
        const std::optional<double> v = s.cellValue(2, 2);
        QCOMPARE(v.has_value(), hasValue);
        if (hasValue)
            QCOMPARE(*v, value);
        // An edit cell shows its text as it is.
        s.setCellText(1, 2, text);
        QCOMPARE(s.displayText(1, 2), text);
    }

    void plainValue()
    {
        Sheet s(2, 2);
        s.setCellType({1, 1}, CellType::Number);
        s.setCellValue(1, 1, 12.5);
        QCOMPARE(s.cellText(1, 1), QStringLiteral("12.5"));
        // Column 1 has no number format, yet a Number cell shows two decimals while its text keeps
        // the plain form without grouping.
        QCOMPARE(s.displayText(1, 1), QStringLiteral("12.50"));
        s.setCellValue(1, 1, 1234567.5);
        QCOMPARE(s.cellText(1, 1), QStringLiteral("1234567.5"));
        // format rounds the sum to 0.30, while plain keeps every digit needed to give back the
        // exact double.
        QCOMPARE(NumberFormat::format(0.1 + 0.2, QStringLiteral("0.00")), QStringLiteral("0.30"));
        QCOMPARE(NumberFormat::plain(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    }

    void readingNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "12.50" << true << 12.5;
        QTest::newRow("signs") << "+3" << true << 3.0;
        QTest::newRow("negative") << "-0.25" << true << -0.25;
        QTest::newRow("grouped") << "1,234,567.5" << true << 1234567.5;
        QTest::newRow("blanks around") << "  42 " << true << 42.0;
        QTest::newRow("parentheses") << "(7.5)" << true << -7.5;
        // A trailing percent sign divides by 100: 12.5% reads as 0.125.
        QTest::newRow("percent") << "12.5%" << true << 0.125;
        QTest::newRow("exponent") << "1.5e3" << true << 1500.0;
        QTest::newRow("point first") << ".5" << true << 0.5;
        // Full-width digits are not taken as numbers.
        QTest::newRow("wide digits") << "１２" << false << 0.0;
        // At most one sign is accepted, in any combination.
        QTest::newRow("two signs") << "+-1" << false << 0.0;
        QTest::newRow("minus plus") << "-+1" << false << 0.0;
        QTest::newRow("double plus") << "++1" << false << 0.0;
        QTest::newRow("half exponent") << "1e" << false << 0.0;
        // A value beyond the range of a double is refused rather than read as infinity.
        QTest::newRow("too large") << "1e400" << false << 0.0;
        QTest::newRow("infinity") << "inf" << false << 0.0;
        QTest::newRow("hexadecimal") << "0x1A" << false << 0.0;
        QTest::newRow("text") << "十二" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        // Eighty ones read as the nearest double, with no length limit.
        QTest::newRow("long") << QString(80, u'1') << true << 1.1111111111111111e79;
    }

    void readingNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        const std::optional<double> v = NumberFormat::parse(text);
        QCOMPARE(v.has_value(), isNumber);
        if (isNumber)
            QCOMPARE(*v, value);
    }

    void dateCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("iso") << "2024-03-05" << QDate(2024, 3, 5);
        QTest::newRow("short") << "2024-3-5" << QDate(2024, 3, 5);
        QTest::newRow("slashes") << "2024/12/31" << QDate(2024, 12, 31);
        // Eight digits with no separators are read as year, month and day.
        QTest::newRow("compact") << "20240229" << QDate(2024, 2, 29);
        // A day that does not exist in that month gives an invalid date.
        QTest::newRow("no such day") << "2023-02-29" << QDate();
        QTest::newRow("words") << "明天" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void dateCells()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        Sheet s(2, 2);
        s.setCellType({1, 1}, CellType::Date);
        s.setCellText(1, 1, text);
        QCOMPARE(s.cellDate(1, 1), date);
        QCOMPARE(s.isCellDateValid(1, 1), date.isValid());
        // A valid date is shown as yyyy-MM-dd however it was typed; an invalid one shows the text
        // as typed.
        QCOMPARE(s.displayText(1, 1), date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : text);
    }

    void stylesAreShared()
    {
        Sheet s(12, 400);
        const int before = s.styleCount();
        // The range covers all 12 x 400 = 4800 cells.
        s.setFontBold({1, 1, 12, 400}, true);
        s.setHAlign({1, 1, 12, 400}, HAlign::Center);
        // Two intermediate styles at most, whatever the number of cells.
        QVERIFY(s.styleCount() <= before + 2);
        // All cells of the block end up on one shared style index.
        QCOMPARE(s.cellStyleIndex(1, 1), s.cellStyleIndex(12, 400));
        s.setFontItalic({5, 5}, true);
        QVERIFY(s.cellStyle(5, 5).italic && s.cellStyle(5, 5).bold);
        QVERIFY(!s.cellStyle(5, 6).italic);
        // Adding a style equal to an existing one returns that style's index rather than a new
        // entry.
        QCOMPARE(s.addStyle(s.cellStyle(5, 5)), s.cellStyleIndex(5, 5));
    }

    void columnStyleReachesNewRows()
    {
        Sheet s(4, 3);
        s.setFontItalic({2, 2}, true); // a style of its own before the column setting
        // Row -1 sets the whole column, as the later checks on rows that did not yet exist show.
        s.setCellType({2, -1}, CellType::CheckBox);
        s.setLocked({3, -1}, true);
        // Rows added later take the column settings: CheckBox in column 2, locked in column 3 and
        // nothing in column 4.
        s.setRowCount(10);
        QCOMPARE(s.cellType(2, 9), CellType::CheckBox);
        QCOMPARE(s.cellType(2, 2), CellType::CheckBox); // own style took the column setting
        QVERIFY(s.cellStyle(2, 2).italic);
        QVERIFY(s.isCellLocked(3, 10));
        QVERIFY(!s.isCellLocked(4, 10));
        // New rows have no style of their own; they read the column's.
        QVERIFY(!s.cellHasOwnStyle(2, 9));
        // The whole sheet: every cell, present and future.
        s.setLocked(SheetRange::all(), false);
        QVERIFY(!s.isCellLocked(3, 10));
        s.setRowCount(12);
        QVERIFY(!s.isCellLocked(3, 12));
        // A whole row is the row's cells.
        s.setBackColor(SheetRange::row(4), QColor(Qt::yellow));
        QCOMPARE(s.cellStyle(1, 4).backColor, QColor(Qt::yellow));
        QCOMPARE(s.cellStyle(4, 4).backColor, QColor(Qt::yellow));
        QVERIFY(!s.cellStyle(4, 5).backColor.isValid());
    }

    void fontAndAlignment()
    {
        Sheet s(3, 3);
        const SheetRange block(1, 1, 2, 2);
        // Names are trimmed, a name of only blanks is ignored, and a size of 0 is ignored, so the
        // first name and 10.5 stay.
        s.setFontName(block, QStringLiteral(" 楷体_GB2312 "));
        s.setFontName(block, QStringLiteral("   ")); // ignored
        s.setFontSize(block, 10.5);
        s.setFontSize(block, 0); // ignored
        s.setFontUnderline(block, true);
        s.setVAlign(block, VAlign::Bottom);
        s.setHAlign(block, HAlign::Right);
        const SheetStyle &st = s.cellStyle(2, 2);
        QCOMPARE(st.fontName, QStringLiteral("楷体_GB2312"));
        QCOMPARE(st.fontSize, 10.5);
        QVERIFY(st.underline);
        // The numeric values of HAlign::Right and VAlign::Bottom are pinned here, so reordering
        // either enum fails this test.
        QCOMPARE(int(st.hAlign), 1);
        QCOMPARE(int(st.vAlign), 1);
        QCOMPARE(st.font().pointSizeF(), 10.5);
        QCOMPARE(s.cellStyle(3, 3).fontName, QStringLiteral("宋体"));
    }

    void borders_data()
    {
        QTest::addColumn<int>("mask");
        // Expected sides per cell of the 3x2 block at (2,2)-(4,3), as "LRTB" letters,
        // row by row, cells separated by commas.
        QTest::addColumn<QString>("expected");
        // The masks are sums of the bits L = 1, R = 2, T = 4, B = 8 and Outline = 16, as the rows
        // show: 5 = 1 + 4 is left and top, and 24 = 16 + 8 is outline and bottom.
        QTest::newRow("none") << 0 << ",,,,,";
        QTest::newRow("all") << 15 << "LRTB,LRTB,LRTB,LRTB,LRTB,LRTB";
        QTest::newRow("left and top") << 5 << "LT,LT,LT,LT,LT,LT";
        // The outline draws only the block's outer edges: the top-left cell gets L and T, the
        // middle top cell only T.
        QTest::newRow("outline") << 16 << "LT,T,RT,LB,B,RB";
        QTest::newRow("outline and bottom") << 24 << "LTB,TB,RTB,LB,B,RB";
    }
    void borders()
    {
        QFETCH(int, mask);
        QFETCH(QString, expected);
        Sheet s(5, 4);
        s.setCellBorder({2, 2, 4, 3}, BorderMask::Right, QColor(Qt::red), BorderLine::Thick); // replaced or cleared
        // With no line given, the new borders are Thin, as checked in the loop below.
        s.setCellBorder({2, 2, 4, 3}, mask, QColor(Qt::blue));
        QStringList got;
        for (int r = 2; r <= 3; ++r) {
            for (int c = 2; c <= 4; ++c) {
                const SheetStyle &st = s.cellStyle(c, r);
                QString sides;
                const char *letters = "LRTB";
                for (int i = 0; i < 4; ++i) {
                    const SheetBorder &b = st.borders[size_t(i)];
                    // Sides this call did not draw keep the red line from before.
                    if (b.isSet() && b.color == QColor(Qt::blue)) {
                        QCOMPARE(b.line, BorderLine::Thin);
                        sides += QLatin1Char(letters[i]);
                    }
                }
                got << sides;
            }
        }
        QCOMPARE(got.join(u','), expected);
        // Mask 0 clears the block: even the red right side drawn before is gone from (2, 2).
        if (mask == 0)
            QVERIFY(!s.cellStyle(2, 2).borders[BorderRight].isSet());
        // Cells outside the block are left untouched.
        QVERIFY(!s.cellStyle(1, 1).borders[BorderRight].isSet());
    }

    void clearRangeKeepsFormats()
    {
        Sheet s(4, 4);
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c)
                s.setCellText(c, r, QStringLiteral("%1/%2").arg(c).arg(r));
        s.setFontBold(SheetRange::all(), true);
        // The range covers columns 2..3 of rows 2..3, so (4, 3) and (1, 2) keep their texts.
        s.clearRange({2, 2, 3, 3});
        QCOMPARE(s.cellText(2, 2), QString());
        QCOMPARE(s.cellText(3, 3), QString());
        QCOMPARE(s.cellText(4, 3), QStringLiteral("4/3"));
        QCOMPARE(s.cellText(1, 2), QStringLiteral("1/2"));
        QVERIFY(s.cellStyle(2, 2).bold);
        s.setFontItalic({2, 2}, true);
        // With false the cell also loses its own style: the italic goes, while the bold set on the
        // whole sheet remains.
        s.clearRange({2, 2}, false);
        QVERIFY(!s.cellStyle(2, 2).italic);
        QVERIFY(s.cellStyle(2, 2).bold); // back to the column's style
    }

    void rowAndColumnAttributes()
    {
        Sheet s(5, 5);
        s.setRowHeight(2, 450);
        // Row -1 sets every row, overriding row 2's 450; a height of -1 sends row 3 back to the
        // default.
        s.setRowHeight(-1, 400);
        s.setRowHeight(3, -1);
        QCOMPARE(s.rowHeight(2), 400);
        QCOMPARE(s.rowHeight(3), Sheet::DefaultRowHeight);
        // Rows without a height of their own follow the new default.
        s.setDefaultRowHeight(360);
        QCOMPARE(s.rowHeight(3), 360);
        // Hiding with -1 hides every row, after which row 2 alone is shown again.
        s.setRowHidden(-1, true);
        s.setRowHidden(2, false);
        QVERIFY(s.isRowHidden(1) && !s.isRowHidden(2) && s.isRowHidden(5));
        s.setColumnWidth(3, 3720);
        // Four width units convert to 480 twips, 120 per unit.
        s.setColumnWidth(4, Sheet::widthUnitsToTwips(4.0));
        QCOMPARE(s.columnWidth(3), 3720);
        QCOMPARE(s.columnWidth(4), 480);
        s.setColumnHidden(1, true);
        s.setColumnItemData(5, 1);
        s.setColumnMerge(2, ColumnMerge::Always);
        s.setColumnFieldName(2, QStringLiteral("BankID"));
        QVERIFY(s.isColumnHidden(1) && !s.isColumnHidden(2));
        QCOMPARE(s.columnItemData(5), 1);
        QCOMPARE(s.columnMerge(2), ColumnMerge::Always);
        QCOMPARE(s.columnFieldName(2), QStringLiteral("BankID"));
    }

    void selectionAndSettings()
    {
        Sheet s(5, 5);
        s.setSelection({4, 5, 2, 1});
        // The corners are given in any order and normalised to top-left and bottom-right.
        QCOMPARE(s.selection(), SheetRange(2, 1, 4, 5));
        s.setActiveCell(3, 4);
        QCOMPARE(s.activeColumn(), 3);
        QCOMPARE(s.activeRow(), 4);
        // Shrinking to two rows clips the selection and moves the active cell up to the last row.
        s.setRowCount(2);
        QCOMPARE(s.selection(), SheetRange(2, 1, 4, 2));
        QCOMPARE(s.activeRow(), 2);
        SheetPrintSettings p = s.printSettings();
        p.marginLeft = 432;
        p.orientation = PrintOrientation::Landscape;
        p.printGrid = false;
        s.setPrintSettings(p);
        QCOMPARE(s.printSettings(), p);
    }

    void copiesAreIndependent()
    {
        Sheet a = numberedSheet(3, 5);
        a.addCellSpan(1, 1, 2, 1);
        // A copy of the sheet has its own texts, styles and spans.
        Sheet b = a;
        b.setCellText(1, 1, QStringLiteral("changed"));
        b.setFontBold({1, 2}, true);
        b.addCellSpan(1, 4, 3, 1);
        QCOMPARE(a.cellText(1, 1), QStringLiteral("r1"));
        QVERIFY(!a.cellStyle(1, 2).bold);
        QCOMPARE(a.spans().size(), size_t(1));
    }

    void notifications()
    {
        Sheet s = numberedSheet(4, 8);
        SheetNotifier *n = s.notifier();
        QSignalSpy cells(n, &SheetNotifier::cellsChanged);
        QSignalSpy aboutInsert(n, &SheetNotifier::rowsAboutToBeInserted);
        QSignalSpy inserted(n, &SheetNotifier::rowsInserted);
        QSignalSpy aboutRemove(n, &SheetNotifier::rowsAboutToBeRemoved);
        QSignalSpy removed(n, &SheetNotifier::rowsRemoved);
        QSignalSpy aboutReset(n, &SheetNotifier::aboutToReset);
        QSignalSpy reset(n, &SheetNotifier::reset);

        // Row count seen by the about-to signals is the count before the change.
        int countAtAboutRemove = -1;
        int countAtAboutInsert = -1;
        // The lambdas record the row count at the moment each about-to signal arrives.
        connect(n, &SheetNotifier::rowsAboutToBeRemoved, this, [&] { countAtAboutRemove = s.rowCount(); });
        connect(n, &SheetNotifier::rowsAboutToBeInserted, this, [&] { countAtAboutInsert = s.rowCount(); });

        s.setCellText(2, 3, QStringLiteral("x"));
        QCOMPARE(cells.count(), 1);
        QCOMPARE(cells.at(0).at(0).value<SheetRange>(), SheetRange(2, 3));
        s.setCellText(2, 3, QStringLiteral("x")); // unchanged: silent
        QCOMPARE(cells.count(), 1);

        // The row count stays at 8: rows 7..8 are removed first, while the count is 8, then rows
        // 3..4 are inserted while it is 6.
        s.insertRows(3, 2); // the last two rows go, two new ones come at 3
        QCOMPARE(aboutRemove.count(), 1);
        QCOMPARE(aboutRemove.at(0), (QVariantList{7, 8}));
        QCOMPARE(countAtAboutRemove, 8);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(aboutInsert.at(0), (QVariantList{3, 4}));
        QCOMPARE(countAtAboutInsert, 6);
        QCOMPARE(inserted.at(0), (QVariantList{3, 4}));
        QCOMPARE(s.rowCount(), 8);

        // Growing from 8 to 10 rows is reported as rows 9..10 inserted.
        s.setRowCount(10);
        QCOMPARE(inserted.last(), (QVariantList{9, 10}));

        // A batch is one reset, nothing in between.
        const int cellsBefore = cells.count();
        {
            // Guards nest: only when the outermost one ends is one aboutToReset and reset pair
            // sent, and no cellsChanged comes from the changes inside.
            Sheet::UpdateGuard batch(s);
            Sheet::UpdateGuard nested(s);
            s.setCellText(1, 1, QStringLiteral("a"));
            s.setRowCount(20);
            s.addCellSpan(1, 1, 2, 2);
        }
        QCOMPARE(aboutReset.count(), 1);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(cells.count(), cellsBefore);

        // Loading another sheet's contents is a reset too, and keeps the notifier.
        s.replaceContents(Sheet(2, 2));
        QCOMPARE(reset.count(), 2);
        QCOMPARE(s.notifier(), n);
        QCOMPARE(s.rowCount(), 2);
    }

    void borderIsOneNotification()
    {
        Sheet s(6, 6);
        QSignalSpy cells(s.notifier(), &SheetNotifier::cellsChanged);
        // Inner and outer borders over the block come as a single cellsChanged covering the whole
        // block.
        s.setCellBorder({2, 2, 5, 5}, BorderMask::All | BorderMask::Outline);
        QCOMPARE(cells.count(), 1);
        QCOMPARE(cells.at(0).at(0).value<SheetRange>(), SheetRange(2, 2, 5, 5));
    }

    void copiedRowsStayShared()
    {
        // The merge engine writes back unchanged texts; that must not unshare rows.
        Sheet s(12, 40);
        for (int r = 1; r <= 40; ++r)
            for (int c = 1; c <= 12; c += 3)
                s.setCellText(c, r, QStringLiteral("模版 %1").arg(r));
        // 40 template rows plus 100 copies of them make 4040 rows.
        s.setRowCount(40 * 101);
        for (int k = 1; k <= 100; ++k)
            s.copyRowRange(1, 40, k * 40 + 1);
        // The memory estimate while the copied rows share the template's storage.
        const qint64 shared = s.estimatedMemory();
        for (int r = 41; r <= s.rowCount(); ++r)
            for (int c = 1; c <= 12; ++c)
                s.setCellText(c, r, s.cellText(c, r));
        QCOMPARE(s.estimatedMemory(), shared);
        // Row 50 * 40 + 7 = 2007 belongs to the 50th copy and holds template row 7's text.
        QCOMPARE(s.cellText(4, 40 * 50 + 7), QStringLiteral("模版 7"));
    }
};

TAVO_TEST_MAIN(TestSheet)
#include "tst_sheet.moc"
