#include "replies/ControlSheetLayout.h"

#include "base/Units.h"
#include "grid/NumberFormat.h"
#include "grid/Sheet.h"
#include "replies/ReplyTable.h"

#include <cmath>

namespace ControlSheetLayout {

namespace {

constexpr quint32 CancelledTextBgr = 0x808080; // grey
constexpr quint32 DifferenceTextBgr = 0x0000C0; // dark red
constexpr quint32 ReadOnlyBackBgr = 0xF4F4F4;   // the columns nobody types in

struct ColumnDef
{
    int col;
    const char16_t *counterparty;
    const char16_t *bank; // nullptr: as for counterparties
    const char *field;    // nullptr: not written
    int widthTwips;
    int maxLength;
};

const ColumnDef specs[] = {
    {ColKey, u"序号", nullptr, nullptr, 0, 0},
    {ColLetterId, u"询证函", nullptr, nullptr, 0, 0},
    {ColNo, u"编号", nullptr, nullptr, 640, 0},
    {ColName, u"被询证单位", u"银行名称", nullptr, 2700, 0},
    {ColStatus, u"状态", nullptr, nullptr, 1230, 0},
    {ColBook1, u"帐面应收款", u"帐面存款余额", nullptr, 1420, 0},
    {ColBook2, u"帐面应付款", u"帐面借款余额", nullptr, 1420, 0},
    {ColForeign, u"外币余额", nullptr, nullptr, 2200, 0},
    {ColSendDate, u"发函日期", nullptr, ReplyTable::SendDate, 1150, 0},
    {ColSendMethod, u"发函方式", nullptr, ReplyTable::SendMethod, 980, 20},
    {ColTrackingNo, u"快递单号", nullptr, ReplyTable::TrackingNo, 1500, 50},
    {ColSecondDate, u"第二次发函日期", nullptr, ReplyTable::SecondDate, 1400, 0},
    {ColSecondMethod, u"第二次发函方式", nullptr, ReplyTable::SecondMethod, 1400, 20},
    {ColSecondTrackingNo, u"第二次快递单号", nullptr, ReplyTable::SecondTrackingNo, 1500, 50},
    {ColReplied, u"是否回函", nullptr, ReplyTable::Replied, 860, 0},
    {ColReplyDate, u"回函日期", nullptr, ReplyTable::ReplyDate, 1150, 0},
    {ColReplyMethod, u"回函方式", nullptr, ReplyTable::ReplyMethod, 980, 20},
    {ColAgreed, u"回函相符", nullptr, ReplyTable::Agreed, 860, 0},
    {ColConfirmed1, u"回函确认应收款", u"回函确认存款", ReplyTable::Confirmed1, 1420, 0},
    {ColConfirmed2, u"回函确认应付款", u"回函确认借款", ReplyTable::Confirmed2, 1420, 0},
    {ColDiff1, u"应收款差异", u"存款差异", nullptr, 1300, 0},
    {ColDiff2, u"应付款差异", u"借款差异", nullptr, 1300, 0},
    {ColDiffReason, u"差异原因及调节", nullptr, ReplyTable::DiffReason, 2400, 255},
    {ColAltProcedure, u"替代程序", nullptr, ReplyTable::AltProcedure, 2400, 255},
    {ColConclusion, u"结论", nullptr, ReplyTable::Conclusion, 1600, 100},
    {ColPreparer, u"经办人", nullptr, ReplyTable::Preparer, 820, 50},
    {ColReviewer, u"复核人", nullptr, ReplyTable::Reviewer, 820, 50},
    {ColNote, u"备注", nullptr, ReplyTable::Note, 1600, 200},
};

const ColumnDef *columnDef(int col)
{
    return col >= 1 && col <= ColumnCount ? &specs[col - 1] : nullptr;
}

QString amountText(std::optional<double> v)
{
    return v ? NumberFormat::plain(*v) : QString();
}

std::optional<double> amountOf(const Sheet &sheet, int col, int row)
{
    if (sheet.cellText(col, row).trimmed().isEmpty())
        return std::nullopt;
    return sheet.cellValue(col, row);
}

bool checked(const Sheet &sheet, int col, int row)
{
    const std::optional<double> v = sheet.cellValue(col, row);
    return v && *v != 0;
}

QString check(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString header(LetterKind kind, int col)
{
    const ColumnDef *s = columnDef(col);
    if (!s)
        return {};
    const char16_t *text = kind == LetterKind::Bank && s->bank ? s->bank : s->counterparty;
    return QString::fromUtf16(text);
}

QString fieldName(int col)
{
    const ColumnDef *s = columnDef(col);
    return s && s->field ? QString::fromLatin1(s->field) : QString();
}

const QList<int> &typedColumns()
{
    static const QList<int> cols = [] {
        QList<int> out;
        for (const ColumnDef &s : specs)
            if (s.field)
                out.append(s.col);
        return out;
    }();
    return cols;
}

bool isComputed(int col)
{
    return col == ColStatus || col == ColDiff1 || col == ColDiff2;
}

bool isAmount(int col)
{
    return col == ColBook1 || col == ColBook2 || col == ColConfirmed1 || col == ColConfirmed2 || col == ColDiff1
           || col == ColDiff2;
}

bool isDate(int col)
{
    return col == ColSendDate || col == ColSecondDate || col == ColReplyDate;
}

bool isCheck(int col)
{
    return col == ColReplied || col == ColAgreed;
}

int maxLength(int col)
{
    const ColumnDef *s = columnDef(col);
    return s ? s->maxLength : 0;
}

void setUp(Sheet &sheet, LetterKind kind)
{
    const Sheet::UpdateGuard batch(sheet);
    sheet.setColumnCount(ColumnCount);
    for (const ColumnDef &s : specs) {
        const SheetRange column = SheetRange::column(s.col);
        sheet.setColumnHeaderText(s.col, header(kind, s.col));
        if (s.field)
            sheet.setColumnFieldName(s.col, QString::fromLatin1(s.field));
        if (s.widthTwips > 0)
            sheet.setColumnWidth(s.col, s.widthTwips);
        if (isAmount(s.col)) {
            sheet.setCellType(column, CellType::Number);
            sheet.setNumberFormat(column, QStringLiteral("#,##0.00"));
            sheet.setHAlign(column, HAlign::Right);
        } else if (isDate(s.col)) {
            sheet.setCellType(column, CellType::Date);
            sheet.setDateFormat(column, QStringLiteral("yyyy-MM-dd"));
        } else if (isCheck(s.col)) {
            sheet.setCellType(column, CellType::CheckBox);
            sheet.setHAlign(column, HAlign::Center);
        } else {
            sheet.setCellType(column, CellType::Edit);
            sheet.setEditMaxLength(column, s.maxLength);
        }
        if (!s.field) {
            sheet.setLocked(column, true);
            if (s.widthTwips > 0)
                sheet.setBackColor(column, Units::colorFromBgr(ReadOnlyBackBgr));
        }
    }
    sheet.setHAlign(SheetRange::column(ColNo), HAlign::Center);
    sheet.setHAlign(SheetRange::column(ColStatus), HAlign::Center);
    sheet.setColumnHidden(ColKey, true);
    sheet.setColumnHidden(ColLetterId, true);
    sheet.setColumnHidden(ColForeign, kind != LetterKind::Bank);
}

void writeRow(Sheet &sheet, int row, const ControlRow &line)
{
    sheet.setCellText(ColKey, row, line.replyId > 0 ? QString::number(line.replyId) : QString());
    sheet.setCellText(ColLetterId, row, QString::number(line.letterId));
    sheet.setCellText(ColNo, row, line.letterNo);
    sheet.setCellText(ColName, row, line.name);
    sheet.setCellText(ColBook1, row, amountText(line.book1));
    sheet.setCellText(ColBook2, row, amountText(line.book2));
    sheet.setCellText(ColForeign, row, line.foreignText());
    sheet.setCellText(ColSendDate, row, line.sendDate);
    sheet.setCellText(ColSendMethod, row, line.sendMethod);
    sheet.setCellText(ColTrackingNo, row, line.trackingNo);
    sheet.setCellText(ColSecondDate, row, line.secondDate);
    sheet.setCellText(ColSecondMethod, row, line.secondMethod);
    sheet.setCellText(ColSecondTrackingNo, row, line.secondTrackingNo);
    sheet.setCellText(ColReplied, row, check(line.replied));
    sheet.setCellText(ColReplyDate, row, line.replyDate);
    sheet.setCellText(ColReplyMethod, row, line.replyMethod);
    sheet.setCellText(ColAgreed, row, check(line.agreed));
    sheet.setCellText(ColConfirmed1, row, amountText(line.confirmed1));
    sheet.setCellText(ColConfirmed2, row, amountText(line.confirmed2));
    sheet.setCellText(ColDiffReason, row, line.diffReason);
    sheet.setCellText(ColAltProcedure, row, line.altProcedure);
    sheet.setCellText(ColConclusion, row, line.conclusion);
    sheet.setCellText(ColPreparer, row, line.preparer);
    sheet.setCellText(ColReviewer, row, line.reviewer);
    sheet.setCellText(ColNote, row, line.note);
    sheet.setRowItemData(row, line.active ? 0 : CancelledMark);
    if (!line.active)
        sheet.setForeColor(SheetRange(1, row, ColumnCount, row), Units::colorFromBgr(CancelledTextBgr));
    updateComputed(sheet, row);
}

void fill(Sheet &sheet, const QList<ControlRow> &rows)
{
    const Sheet::UpdateGuard batch(sheet);
    sheet.setRowCount(0);
    sheet.setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const int row = i + 1;
        writeRow(sheet, row, rows.at(i));
        setRowModified(sheet, row, false);
    }
}

ControlRow readRow(const Sheet &sheet, int row)
{
    ControlRow line;
    line.replyId = sheet.cellText(ColKey, row).trimmed().toLongLong();
    line.letterId = sheet.cellText(ColLetterId, row).trimmed().toLongLong();
    line.active = sheet.rowItemData(row) != CancelledMark;
    line.letterNo = sheet.cellText(ColNo, row);
    line.name = sheet.cellText(ColName, row);
    line.book1 = amountOf(sheet, ColBook1, row);
    line.book2 = amountOf(sheet, ColBook2, row);
    line.setForeignText(sheet.cellText(ColForeign, row));
    line.sendDate = sheet.cellText(ColSendDate, row);
    line.sendMethod = sheet.cellText(ColSendMethod, row);
    line.trackingNo = sheet.cellText(ColTrackingNo, row);
    line.secondDate = sheet.cellText(ColSecondDate, row);
    line.secondMethod = sheet.cellText(ColSecondMethod, row);
    line.secondTrackingNo = sheet.cellText(ColSecondTrackingNo, row);
    line.replied = checked(sheet, ColReplied, row);
    line.replyDate = sheet.cellText(ColReplyDate, row);
    line.replyMethod = sheet.cellText(ColReplyMethod, row);
    line.agreed = checked(sheet, ColAgreed, row);
    line.confirmed1 = amountOf(sheet, ColConfirmed1, row);
    line.confirmed2 = amountOf(sheet, ColConfirmed2, row);
    line.diffReason = sheet.cellText(ColDiffReason, row);
    line.altProcedure = sheet.cellText(ColAltProcedure, row);
    line.conclusion = sheet.cellText(ColConclusion, row);
    line.preparer = sheet.cellText(ColPreparer, row);
    line.reviewer = sheet.cellText(ColReviewer, row);
    line.note = sheet.cellText(ColNote, row);
    return line;
}

QList<ControlRow> readRows(const Sheet &sheet)
{
    QList<ControlRow> out;
    out.reserve(sheet.rowCount());
    for (int row = 1; row <= sheet.rowCount(); ++row)
        if (!sheet.isRowHidden(row))
            out.append(readRow(sheet, row));
    return out;
}

void updateComputed(Sheet &sheet, int row)
{
    const ControlRow line = readRow(sheet, row);
    sheet.setCellText(ColStatus, row, line.status());
    const QColor normal = line.active ? QColor() : Units::colorFromBgr(CancelledTextBgr);
    const QColor alert = Units::colorFromBgr(DifferenceTextBgr);
    const std::optional<double> d[2] = {line.difference1(), line.difference2()};
    const int cols[2] = {ColDiff1, ColDiff2};
    for (int i = 0; i < 2; ++i) {
        sheet.setCellText(cols[i], row, amountText(d[i]));
        const bool differs = d[i] && std::abs(*d[i]) >= 0.005;
        const QColor wanted = differs ? alert : normal;
        if (sheet.cellStyle(cols[i], row).foreColor != wanted)
            sheet.setForeColor(SheetRange(cols[i], row), wanted);
    }
    const QColor statusColor = line.active && line.replied && line.hasDifference() ? alert : normal;
    if (sheet.cellStyle(ColStatus, row).foreColor != statusColor)
        sheet.setForeColor(SheetRange(ColStatus, row), statusColor);
}

void updateAllComputed(Sheet &sheet)
{
    const Sheet::UpdateGuard batch(sheet);
    for (int row = 1; row <= sheet.rowCount(); ++row)
        updateComputed(sheet, row);
}

bool isRowModified(const Sheet &sheet, int row)
{
    return sheet.rowHeaderText(row) == QLatin1String("1");
}

void setRowModified(Sheet &sheet, int row, bool modified)
{
    sheet.setRowHeaderText(row, modified ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace ControlSheetLayout
