/*
 * Builds the printable control sheet from the lines the grid shows. build lays out a fresh Sheet
 * with the title row, the engagement row, a header row, one row per ControlRow and then the
 * summary lines, and swaps it into the caller's sheet in a single replaceContents call at the end.
 * cellText gives each cell its text, reportWidth gives each column its printed width, and
 * lineCount wraps text the way the renderer does, so each row grows to hold its longest wrapped
 * cell. reportColumns picks which grid columns appear and in what order. Landscape print defaults
 * are set only on the first build; later builds keep the sheet's own print settings.
 */
#include "replies/ControlReport.h"

#include "base/Units.h"
#include "grid/NumberFormat.h"
#include "grid/Sheet.h"
#include "replies/ControlSheetLayout.h"
#include "replies/ControlSummary.h"

#include <QFont>
#include <QTextLayout>

#include <cmath>

using namespace ControlSheetLayout;

namespace {

constexpr double FontPoints = 8.0;
// lineCount subtracts this from both sides of a column's width, and row heights add it twice on
// top of the text's lines.
constexpr int PadTwips = 30;           // the renderer's inner margin of a cell, each side
// The least height of the header and of every table row, even when the text needs less.
constexpr int LineRowTwips = 270;      // a one-line table row
constexpr quint32 HeaderBackBgr = 0xE8E8E8;
constexpr quint32 CancelledTextBgr = 0x808080;
constexpr quint32 DifferenceTextBgr = 0x0000C0;

// Printed widths: narrower than on screen, since the text wraps.
int reportWidth(int col)
{
    // Widths are in twips and serve as both the column width and the wrap width in lineCount, so
    // changing one here also changes the row heights.
    switch (col) {
    case ColNo: return 520;
    case ColName: return 1600;
    case ColStatus: return 900;
    case ColBook1:
    case ColBook2:
    case ColConfirmed1:
    case ColConfirmed2: return 1200;
    case ColDiff1:
    case ColDiff2: return 1100;
    case ColSendDate:
    case ColSecondDate: // the whole second request: date, way and tracking number
    case ColReplyDate: return 960;
    case ColSendMethod:
    case ColReplyMethod: return 720;
    case ColTrackingNo: return 1100;
    case ColReplied:
    case ColAgreed: return 480;
    case ColDiffReason:
    case ColAltProcedure: return 1100;
    case ColConclusion: return 880;
    case ColPreparer:
    case ColReviewer: return 560;
    case ColForeign: return 1100;
    case ColNote: return 880;
    default: return 900;
    }
}

QString amount(std::optional<double> v)
{
    // A missing amount prints as an empty cell, not as 0.
    return v ? NumberFormat::plain(*v) : QString();
}

// The text a line shows in a grid column.
QString cellText(const ControlRow &r, int col)
{
    switch (col) {
    case ColNo: return r.letterNo;
    case ColName: return r.name;
    case ColStatus: return r.status();
    case ColBook1: return amount(r.book1);
    case ColBook2: return amount(r.book2);
    case ColForeign: return r.foreignText();
    case ColSendDate: return r.sendDate;
    case ColSendMethod: return r.sendMethod;
    case ColTrackingNo: return r.trackingNo;
    // The three second-request fields are trimmed and joined by single spaces, and blank ones are
    // dropped: a date and a tracking number with the method left blank print as the two joined by
    // one space.
    case ColSecondDate: {
        QStringList parts;
        for (const QString &part : {r.secondDate, r.secondMethod, r.secondTrackingNo})
            if (!part.trimmed().isEmpty())
                parts << part.trimmed();
        return parts.join(u' ');
    }
    case ColReplied: return r.replied ? QStringLiteral("是") : QStringLiteral("否");
    case ColReplyDate: return r.replyDate;
    case ColReplyMethod: return r.replyMethod;
    // Unlike the reply column, an unticked agreement leaves the cell empty rather than printing
    // "否".
    case ColAgreed: return r.agreed ? QStringLiteral("是") : QString();
    case ColConfirmed1: return amount(r.confirmed1);
    case ColConfirmed2: return amount(r.confirmed2);
    case ColDiff1: return amount(r.difference1());
    case ColDiff2: return amount(r.difference2());
    case ColDiffReason: return r.diffReason;
    case ColAltProcedure: return r.altProcedure;
    case ColConclusion: return r.conclusion;
    case ColPreparer: return r.preparer;
    case ColReviewer: return r.reviewer;
    case ColNote: return r.note;
    default: return {};
    }
}

// Lines a text takes when wrapped into a width, laid out as the renderer
// lays it out (font size in twips as pixels).
int lineCount(const QString &text, int widthTwips, bool bold)
{
    // An empty cell still counts as one line, so no row is planned shorter than one line of text.
    if (text.isEmpty())
        return 1;
    // No character is wider than the font is high (bold adds a little): a
    // short text stands on one line without laying it out.
    const double widest = Units::pointsToTwips(FontPoints) * (bold ? 1.1 : 1.0);
    // A line break always takes the real layout, even for short text, since it forces a second
    // line.
    if (!text.contains(u'\n') && text.size() * widest <= widthTwips - 2 * PadTwips)
        return 1;
    QFont font(QStringLiteral("宋体"));
    // The pixel size is set to the font's height in twips, so the layout measures in the same unit
    // as the column widths.
    font.setPixelSize(qRound(Units::pointsToTwips(FontPoints)));
    font.setBold(bold);
    QTextLayout layout(text, font);
    QTextOption option;
    // Text with no spaces, such as Chinese names or long numbers, still breaks within the width
    // instead of running past it.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    int lines = 0;
    layout.beginLayout();
    // Each createLine takes as much of the remaining text as the width allows and becomes invalid
    // once the text is used up, so the loop counts the wrapped lines.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width is kept at least 1 for any column narrower than its two paddings.
        line.setLineWidth(std::max(1, widthTwips - 2 * PadTwips));
        ++lines;
    }
    layout.endLayout();
    return std::max(1, lines);
}

int lineHeightTwips()
{
    // 160 twips × 1.45 gives 232 per line, so three wrapped lines make a row of 3 × 232 + 60 = 756
    // twips.
    return qRound(Units::pointsToTwips(FontPoints) * 1.45);
}

} // namespace

namespace ControlReport {

// The two lists are built once, on the first call, and live as statics, so the returned reference
// stays valid. ColSecondMethod and ColSecondTrackingNo are skipped because cellText folds them
// into ColSecondDate, and ColForeign is kept only for banks.
const QList<int> &reportColumns(LetterKind kind)
{
    // Amounts in other currencies are a bank matter.
    static const auto columns = [](bool bank) {
        QList<int> out;
        for (int c = ColNo; c <= ColumnCount; ++c)
            if ((c != ColForeign || bank) && c != ColSecondMethod && c != ColSecondTrackingNo)
                out.append(c);
        return out;
    };
    static const QList<int> bankCols = columns(true);
    static const QList<int> counterpartyCols = columns(false);
    return kind == LetterKind::Bank ? bankCols : counterpartyCols;
}

void build(Sheet &sheet, LetterKind kind, const QList<ControlRow> &rows, const ControlSheet::Engagement &engagement)
{
    // Read before replaceContents overwrites the sheet, so a later build can hand back the page
    // set-up made in the preview.
    const SheetPrintSettings keptPrint = sheet.printSettings();
    // A sheet with no columns has never been built, and only then are the print defaults applied
    // below.
    const bool firstBuild = sheet.columnCount() == 0;
    const QList<int> &cols = reportColumns(kind);
    const int n = int(cols.size());
    const ControlSummary summary = ControlSummary::of(rows);
    const QStringList summaryLines = summary.lines(kind);

    // The rows end at the last summary line. With 10 lines and 3 summary lines, summaryRow gives 4
    // + 10 + 1 = 15, so the sheet has 15 + 3 - 1 = 17 rows, and row 14 stays as the blank gap.
    Sheet out(n, summaryRow(int(rows.size())) + int(summaryLines.size()) - 1);
    SheetStyle base;
    base.fontSize = FontPoints;
    base.wordWrap = true;
    base.vAlign = VAlign::Center;
    // The base style covers the whole sheet first, so the calls below only set what differs from
    // it.
    out.setCellStyle(SheetRange::all(), base);
    // Sheet columns count from 1, while cols counts from 0.
    for (int i = 0; i < n; ++i)
        out.setColumnWidth(i + 1, reportWidth(cols.at(i)));

    // Title and engagement.
    out.setCellText(1, TitleRow, ControlSheet::title(kind));
    out.addCellSpan(1, TitleRow, n, 1);
    out.setFontSize(SheetRange(1, TitleRow), 14);
    out.setFontBold(SheetRange(1, TitleRow), true);
    out.setHAlign(SheetRange(1, TitleRow), HAlign::Center);
    out.setRowHeight(TitleRow, 480);
    // With 20 columns the client name spans columns 1 to 10 and the cut-off date spans 11 to 20.
    // An odd count gives the right-hand part the extra column.
    const int half = n / 2;
    out.setCellText(1, EngagementRow, QStringLiteral("被审计单位：") + engagement.clientName);
    out.addCellSpan(1, EngagementRow, half, 1);
    out.setCellText(half + 1, EngagementRow, QStringLiteral("截止日期：") + engagement.cutOffDate);
    out.addCellSpan(half + 1, EngagementRow, n - half, 1);
    out.setHAlign(SheetRange(half + 1, EngagementRow), HAlign::Right);
    out.setRowHeight(EngagementRow, 330);

    // The table.
    int headerLines = 1;
    for (int i = 0; i < n; ++i) {
        // The second request prints in one column, its date, way and number together.
        const QString text = cols.at(i) == ColSecondDate ? QStringLiteral("第二次询证") : header(kind, cols.at(i));
        out.setCellText(i + 1, HeaderRow, text);
        headerLines = std::max(headerLines, lineCount(text, reportWidth(cols.at(i)), true));
    }
    const SheetRange headerRange(1, HeaderRow, n, HeaderRow);
    out.setFontBold(headerRange, true);
    out.setHAlign(headerRange, HAlign::Center);
    out.setBackColor(headerRange, Units::colorFromBgr(HeaderBackBgr));
    // The header row is sized by its tallest bold header.
    out.setRowHeight(HeaderRow, std::max(LineRowTwips, headerLines * lineHeightTwips() + 2 * PadTwips));

    for (int r = 0; r < rows.size(); ++r) {
        const ControlRow &line = rows.at(r);
        const int row = FirstLineRow + r;
        int lines = 1;
        for (int i = 0; i < n; ++i) {
            const int col = cols.at(i);
            const QString text = cellText(line, col);
            out.setCellText(i + 1, row, text);
            // Amount cells are numbers that never wrap, so they do not take part in the row's line
            // count.
            if (isAmount(col)) {
                out.setCellType(SheetRange(i + 1, row), CellType::Number);
                out.setNumberFormat(SheetRange(i + 1, row), QStringLiteral("#,##0.00"));
                out.setHAlign(SheetRange(i + 1, row), HAlign::Right);
                out.setWordWrap(SheetRange(i + 1, row), false);
            } else {
                lines = std::max(lines, lineCount(text, reportWidth(col), false));
            }
            if (col == ColNo || col == ColStatus || col == ColReplied || col == ColAgreed)
                out.setHAlign(SheetRange(i + 1, row), HAlign::Center);
        }
        out.setRowHeight(row, std::max(LineRowTwips, lines * lineHeightTwips() + 2 * PadTwips));
        // A cancelled line is dimmed as a whole and gets no difference colour.
        if (!line.active) {
            out.setForeColor(SheetRange(1, row, n, row), Units::colorFromBgr(CancelledTextBgr));
        } else {
            for (int i = 0; i < n; ++i) {
                const int col = cols.at(i);
                const std::optional<double> d = col == ColDiff1   ? line.difference1()
                                                : col == ColDiff2 ? line.difference2()
                                                                  : std::nullopt;
                // This uses the same 0.005 threshold as hasDifference, so a difference that rounds
                // to 0.00 is not coloured. The status cell is also coloured when a reply is in and
                // any difference exists.
                if ((d && std::abs(*d) >= 0.005) || (col == ColStatus && line.replied && line.hasDifference()))
                    out.setForeColor(SheetRange(i + 1, row), Units::colorFromBgr(DifferenceTextBgr));
            }
        }
    }
    const int lastTableRow = FirstLineRow + int(rows.size()) - 1;
    // Borders run from the header through the last line only. With no lines, lastTableRow equals
    // HeaderRow, so only the header row is boxed.
    out.setCellBorder(SheetRange(1, HeaderRow, n, lastTableRow), BorderMask::All);

    // The summary below the table, one figure per line.
    const int first = summaryRow(int(rows.size()));
    for (int i = 0; i < summaryLines.size(); ++i) {
        out.setCellText(1, first + i, summaryLines.at(i));
        // Each summary line spans the full width and does not wrap, so a long figure runs across
        // the page instead of growing the row.
        out.addCellSpan(1, first + i, n, 1);
        out.setWordWrap(SheetRange(1, first + i), false);
        out.setRowHeight(first + i, 300);
    }
    // Only column 1 holds summary text, since each line is spanned from there.
    out.setFontSize(SheetRange(1, first, 1, first + int(summaryLines.size()) - 1), 9);
    // Row first - 1 is the blank gap between the table and the summary.
    out.setRowHeight(first - 1, 200);

    SheetPrintSettings print = firstBuild ? SheetPrintSettings() : keptPrint;
    if (firstBuild) {
        print.orientation = PrintOrientation::Landscape;
        // 576 twips is 0.4 inch on each side.
        print.marginLeft = print.marginRight = 576;
        print.marginTop = print.marginBottom = 576;
        print.printColHeaders = false;
        print.printRowHeaders = false;
        print.printGrid = false;
        print.printBorder = false;
        print.printShadows = false;
        print.printUsedAreaOnly = true;
    }
    out.setPrintSettings(print);
    // Row headers are hidden on screen on every build, unlike the print settings, which are set
    // only once.
    SheetDisplaySettings display = out.displaySettings();
    display.showRowHeaders = false;
    out.setDisplaySettings(display);
    // The caller's sheet is changed only here, after the new contents are complete.
    sheet.replaceContents(std::move(out));
}

} // namespace ControlReport
