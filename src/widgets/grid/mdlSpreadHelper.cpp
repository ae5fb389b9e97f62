#include "grid/mdlSpreadHelper.h"

#include "base/Units.h"
#include "grid/BannerWidget.h"
#include "grid/GridCommands.h"
#include "grid/GridView.h"
#include "grid/Sheet.h"

#include <QFontMetricsF>
#include <QPainter>

namespace mdlSpreadHelper {

namespace {


const ColumnInfo *findField(const QList<ColumnInfo> &fields, const QString &name, int position)
{
    if (name.isEmpty())
        return position >= 0 && position < fields.size() ? &fields.at(position) : nullptr;
    for (const ColumnInfo &f : fields) {
        if (f.fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

// The title of the window a grid sits in (the child window inside the main
// window, whose own title is the program's).
QString windowTitleOf(const QWidget &spread)
{
    for (const QWidget *w = &spread; w; w = w->parentWidget()) {
        if (!w->windowTitle().isEmpty())
            return w->windowTitle();
    }
    return {};
}

} // namespace

void SpreadExecute(GridView &spread, bool &readOnly, const QString &sCmd, const QVariant &sPara)
{
    Q_UNUSED(sPara);
    QWidget *parent = spread.window();
    if (sCmd == QLatin1String("Cut")) {
        if (!readOnly)
            spread.cut();
    } else if (sCmd == QLatin1String("Undo")) {
        if (!readOnly)
            spread.undo();
    } else if (sCmd == QLatin1String("Copy")) {
        spread.copy();
    } else if (sCmd == QLatin1String("Paste")) {
        if (!readOnly && !spread.editMode())
            spread.paste();
    } else if (sCmd == QLatin1String("SelectAll")) {
        const Sheet &s = spread.sheet();
        spread.setSelection(SheetRange(1, 1, s.columnCount(), s.rowCount()));
    } else if (sCmd == QLatin1String("Clear")) {
        if (!readOnly)
            spread.clearContents();
    } else if (sCmd == QLatin1String("Save") || sCmd == QLatin1String("SaveAs")) {
        GridCommands::SaveAs(spread.sheet(), parent);
    } else if (sCmd == QLatin1String("Delete") || sCmd == QLatin1String("Refresh")) {
    } else if (sCmd == QLatin1String("Print")) {
        GridCommands::Print(spread.sheet(), parent);
    } else if (sCmd == QLatin1String("PrintPreview")) {
        GridCommands::PrintPreview(spread.sheet(), parent);
    } else if (sCmd == QLatin1String("ExportPdf")) {
        GridCommands::ExportPdf(spread.sheet(), parent, windowTitleOf(spread));
    }
    // "PrintExcel", "PageSetup", "Search", "Property" and every other text: nothing.
}

void SpreadExecute(GridView &spread, const QString &sCmd, const QVariant &sPara)
{
    bool readOnly = false;
    SpreadExecute(spread, readOnly, sCmd, sPara);
}

void InitSpreadDefaults(Sheet &sheet)
{
    SheetDisplaySettings display = sheet.displaySettings();
    display.headerBackColor = Units::colorFromBgr(0xFFFFFF);
    SheetPrintSettings print = sheet.printSettings();
    print.printType = 1;
    display.selectionBackColor = Units::colorFromBgr(0xFFC0C0);
    display.selectionForeColor = Units::colorFromBgr(0);
    print.marginLeft = 432;
    print.marginBottom = 432;
    print.marginRight = 432;
    print.marginTop = 432;
    sheet.setDisplaySettings(display);
    sheet.setPrintSettings(print);
}

void InitSpreadDefaults(GridView &spread)
{
    InitSpreadDefaults(spread.sheet());
}

void PaintBanner(BannerWidget &picBanner, QPainter &painter)
{
    const QPixmap picture = picBanner.picture();
    if (picture.isNull())
        return;
    const double dpi = picBanner.logicalDpiX();
    const QSizeF size = picture.deviceIndependentSize();
    // In twips: the copy spans x = w - 15 .. 2w - 15, drawn with a negative width.
    const double w = Units::pixelsToTwips(size.width(), dpi);
    const double right = Units::twipsToPixels(2 * w - 15, dpi);
    painter.save();
    painter.translate(right, 0);
    painter.scale(-1, 1);
    painter.drawPixmap(QRectF(QPointF(0, 0), size), picture, QRectF(picture.rect()));
    painter.restore();
}

double LetterWidthTwips(const QWidget &reference)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(9);
    const QFontMetricsF metrics(font, &reference);
    return Units::pixelsToTwips(metrics.horizontalAdvance(QLatin1Char('W')), reference.logicalDpiX());
}

void SetColumnCaptions(const QList<ColumnInfo> &fields, GridView &spread)
{
    Sheet &sheet = spread.sheet();
    const double letter = LetterWidthTwips(spread);
    for (int i = 1; i <= sheet.columnCount(); ++i) {
        const ColumnInfo *field = findField(fields, sheet.columnFieldName(i), i - 1);
        QString caption;
        if (field) {
            caption = field->caption;
            if (caption.isEmpty())
                caption = field->description;
            if (caption.isEmpty())
                caption = field->fieldName;
        }
        if (!caption.isEmpty())
            sheet.setColumnHeaderText(i, caption);
        // The cell type of row 1 tells the column's kind (its column style
        // when the sheet has no rows yet).
        const CellType type = sheet.rowCount() >= 1 ? sheet.cellType(i, 1)
                                                    : sheet.style(sheet.columnStyleIndex(i)).type;
        if (type == CellType::CheckBox) {
            // The check boxes always draw with the pictures "NO", "YES",
            // "NOPRESS" and "YESPRESS"; nothing to set.
        } else if (type == CellType::Edit && field && field->size > 0) {
            sheet.setEditMaxLength(SheetRange::column(i), field->size);
            sheet.setColumnWidth(i, int(std::lround(letter * std::min(field->size, 30))));
        }
    }
}

void SetColumnMerge(GridView &spread, bool flag, int first, int last)
{
    for (int col = first; col <= last; ++col)
        spread.sheet().setColumnMerge(col, flag ? ColumnMerge::Always : ColumnMerge::None);
}

} // namespace mdlSpreadHelper
