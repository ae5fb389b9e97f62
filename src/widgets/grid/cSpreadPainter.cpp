#include "grid/cSpreadPainter.h"

#include "base/BarBand.h"
#include "base/BarLayer.h"
#include "base/BarTool.h"
#include "base/Units.h"
#include "grid/GridView.h"
#include "grid/Sheet.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QMainWindow>
#include <QScreen>

#include <cmath>
#include <exception>

namespace {

const QString FormatBand = QStringLiteral("barFormat");
const QString BorderButton = QStringLiteral("边框(B)");
const QString NoBorder = QStringLiteral("miBorderNone");


} // namespace

cSpreadPainter::cSpreadPainter(QObject *parent) : QObject(parent)
{
}

cSpreadPainter::~cSpreadPainter()
{
    for (const auto &c : std::as_const(m_spreadConnections))
        disconnect(c);
    for (const auto &c : std::as_const(m_barConnections))
        disconnect(c);
}

GridView *cSpreadPainter::SpreadControl() const
{
    return m_spread;
}

BarLayer *cSpreadPainter::AB() const
{
    return m_bar;
}

void cSpreadPainter::setSpreadControl(GridView *vData)
{
    for (const auto &c : std::as_const(m_spreadConnections))
        disconnect(c);
    m_spreadConnections.clear();
    m_spread = vData;
    if (!vData)
        return;
    m_spreadConnections << connect(vData, &GridView::focusGained, this, &cSpreadPainter::onGridFocus);
    m_spreadConnections << connect(vData, &GridView::selectionChanged, this, &cSpreadPainter::onGridSelection);
    m_spreadConnections << connect(vData, &GridView::leaveCell, this, &cSpreadPainter::onGridLeaveCell);
}

void cSpreadPainter::setAB(BarLayer *bar)
{
    for (const auto &c : std::as_const(m_barConnections))
        disconnect(c);
    m_barConnections.clear();
    m_bar = bar;
    if (!bar)
        return;
    m_barConnections << connect(bar, &BarLayer::toolClicked, this, &cSpreadPainter::onToolClicked);
    m_barConnections << connect(bar, &BarLayer::comboChanged, this, &cSpreadPainter::onToolClicked);
    // The border button repeats the choice its picture shows: before any
    // choice that is "no border", so it shows that picture.
    BarTool *button = toolNamed(BorderButton);
    if (button && button->tag().isEmpty())
        if (BarTool *none = bar->tool(NoBorder))
            button->setIcon(none->icon());
}

bool cSpreadPainter::acts() const
{
    return !m_actsWhen || m_actsWhen();
}

BarTool *cSpreadPainter::toolNamed(const QString &name) const
{
    if (!m_bar)
        return nullptr;
    if (BarBand *band = m_bar->band(FormatBand))
        if (BarTool *tool = band->tool(name))
            return tool;
    return m_bar->tool(name);
}

void cSpreadPainter::setChecked(const QString &name, bool checked)
{
    if (BarTool *tool = toolNamed(name))
        tool->setChecked(checked);
}

// ---- events -------------------------------------------------------------------------

void cSpreadPainter::onToolClicked(BarTool *tool)
{
    if (!acts())
        return;
    // A grid that cannot do what a tool asks must not take the program down.
    ProcessCommand(tool);
}

void cSpreadPainter::onGridFocus()
{
    if (acts())
        ReadStyle(0, 0);
}

void cSpreadPainter::onGridSelection()
{
    if (acts())
        ReadStyle(0, 0);
}

void cSpreadPainter::onGridLeaveCell(int, int, int newCol, int newRow, bool &)
{
    if (acts())
        ReadStyle(newCol, newRow);
}

// ---- commands -----------------------------------------------------------------------

// What a click on each tool does:
//   "miFoFontName"      its text, trimmed, if not empty: SetFont
//   "miFoFontSize"      the number its text starts with, if above 0: SetFontSize
//   "miFoBold" / "miFoItalic" / "miFoUnderline"
//                       toggles the tool, then SetFontStyle "B" / "I" / "U"
//   "miFoLeft" / "miFoCenter" / "miFoRight"
//                       toggles the tool, then SetAlignStyle "L" / "C" / "R"
//   "miFoTop" / "miFoMiddle" / "miFoBottom"
//                       toggles the tool, then SetVerticalAlignStyle "T" / "M" / "B"
//   "miFoCenterAcross"  toggles the tool, then merges the selection or splits
//   "toolInsertRow" / "toolDeleteRow" / "toolInsertCol" / "toolDeleteCol"
//                       one row or column at the active cell
//   "边框(B)"            repeats the border choice named in its tag ("miBorderNone" when none)
//   "miBorderNone" / "miBorderAll" / "miBorderOutside"
//                       borders with side mask 0, 15, 16
// Any other tool is the main window's business.
void cSpreadPainter::ProcessCommand(BarTool *Button)
{
    if (!Button)
        return;
    const QString name = Button->name();

    auto toggle = [&] {
        const bool now = !Button->isChecked();
        Button->setChecked(now);
        return now;
    };

    if (name == QLatin1String("miFoFontName")) {
        const QString text = Button->text().trimmed();
        if (!text.isEmpty())
            SetFont(text);
    } else if (name == QLatin1String("miFoFontSize")) {
        const double size = leadingNumber(Button->text());
        if (size > 0)
            SetFontSize(size);
    } else if (name == QLatin1String("miFoBold")) {
        SetFontStyle(QStringLiteral("B"), toggle());
    } else if (name == QLatin1String("miFoItalic")) {
        SetFontStyle(QStringLiteral("I"), toggle());
    } else if (name == QLatin1String("miFoUnderline")) {
        SetFontStyle(QStringLiteral("U"), toggle());
    } else if (name == QLatin1String("miFoLeft")) {
        SetAlignStyle(QStringLiteral("L"), toggle());
    } else if (name == QLatin1String("miFoCenter")) {
        SetAlignStyle(QStringLiteral("C"), toggle());
    } else if (name == QLatin1String("miFoRight")) {
        SetAlignStyle(QStringLiteral("R"), toggle());
    } else if (name == QLatin1String("miFoTop")) {
        SetVerticalAlignStyle(QStringLiteral("T"), toggle());
    } else if (name == QLatin1String("miFoMiddle")) {
        SetVerticalAlignStyle(QStringLiteral("M"), toggle());
    } else if (name == QLatin1String("miFoBottom")) {
        SetVerticalAlignStyle(QStringLiteral("B"), toggle());
    } else if (name == QLatin1String("miFoCenterAcross")) {
        SetCenterAcross(toggle());
    } else if (name == QLatin1String("toolInsertRow") || name == QLatin1String("toolDeleteRow")
               || name == QLatin1String("toolInsertCol") || name == QLatin1String("toolDeleteCol")) {
        insertOrDelete(name);
    } else if (name == BorderButton) {
        repeatBorder();
    } else if (const int mask = borderMask(name); mask >= 0) {
        setBorder(Button, mask);
    }
}

SheetRange cSpreadPainter::SelectionToBlock() const
{
    return m_spread ? m_spread->selection() : SheetRange();
}

void cSpreadPainter::SetFont(const QString &FontName)
{
    if (!m_spread)
        return;
    const QString name = FontName.trimmed();
    if (name.isEmpty())
        return;
    m_spread->sheet().setFontName(SelectionToBlock(), name);
    emit sheetChanged();
}

void cSpreadPainter::SetFontSize(double FontSize)
{
    if (!m_spread || !(FontSize > 0) || !std::isfinite(FontSize))
        return;
    m_spread->sheet().setFontSize(SelectionToBlock(), FontSize);
    emit sheetChanged();
}

void cSpreadPainter::SetFontStyle(const QString &Style, bool Checked)
{
    if (!m_spread)
        return;
    Sheet &sheet = m_spread->sheet();
    const SheetRange block = SelectionToBlock();
    if (Style == QLatin1String("B"))
        sheet.setFontBold(block, Checked);
    else if (Style == QLatin1String("I"))
        sheet.setFontItalic(block, Checked);
    else if (Style == QLatin1String("U"))
        sheet.setFontUnderline(block, Checked);
    emit sheetChanged();
}

void cSpreadPainter::SetAlignStyle(const QString &Style, bool)
{
    if (!m_spread)
        return;
    Sheet &sheet = m_spread->sheet();
    const SheetRange block = SelectionToBlock();
    if (Style == QLatin1String("L"))
        sheet.setHAlign(block, HAlign::Left);
    else if (Style == QLatin1String("C"))
        sheet.setHAlign(block, HAlign::Center);
    else if (Style == QLatin1String("R"))
        sheet.setHAlign(block, HAlign::Right);
    emit sheetChanged();
    ReadStyle(0, 0);
}

void cSpreadPainter::SetVerticalAlignStyle(const QString &Style, bool)
{
    if (!m_spread)
        return;
    Sheet &sheet = m_spread->sheet();
    const SheetRange block = SelectionToBlock();
    if (Style == QLatin1String("T"))
        sheet.setVAlign(block, VAlign::Top);
    else if (Style == QLatin1String("M"))
        sheet.setVAlign(block, VAlign::Center);
    else if (Style == QLatin1String("B"))
        sheet.setVAlign(block, VAlign::Bottom);
    emit sheetChanged();
    ReadStyle(0, 0);
}

void cSpreadPainter::SetCenterAcross(bool Checked)
{
    if (!m_spread)
        return;
    Sheet &sheet = m_spread->sheet();
    const SheetSpanInfo here = sheet.cellSpan(m_spread->activeColumn(), m_spread->activeRow());
    if (Checked) {
        // The selection becomes one merged cell.
        const SheetRange block = SelectionToBlock();
        sheet.addCellSpan(block.col1, block.row1, block.col2 - block.col1 + 1, block.row2 - block.row1 + 1);
    } else {
        // The merged cell that holds the active cell is split again.
        sheet.addCellSpan(here.span.col, here.span.row, 1, 1);
    }
    emit sheetChanged();
}

void cSpreadPainter::setBorder(BarTool *choice, int mask)
{
    if (m_spread) {
        m_spread->sheet().setCellBorder(SelectionToBlock(), mask, QColor(Qt::black), BorderLine::Thin);
        emit sheetChanged();
    }
    // The border button now shows and repeats this choice.
    if (BarTool *button = toolNamed(BorderButton)) {
        button->setTag(choice->name());
        button->setIcon(choice->icon());
    }
}

void cSpreadPainter::repeatBorder()
{
    BarTool *button = toolNamed(BorderButton);
    const QString last = button && !button->tag().isEmpty() ? button->tag() : NoBorder;
    BarTool *choice = toolNamed(last);
    if (choice && choice != button)
        ProcessCommand(choice);
}

void cSpreadPainter::insertOrDelete(const QString &toolName)
{
    if (!m_spread)
        return;
    Sheet &sheet = m_spread->sheet();
    const int row = m_spread->activeRow();
    const int col = m_spread->activeColumn();
    if (toolName == QLatin1String("toolInsertRow")) {
        if (sheet.setRowCount(sheet.rowCount() + 1))
            sheet.insertRows(row, 1);
    } else if (toolName == QLatin1String("toolDeleteRow")) {
        if (sheet.deleteRows(row, 1))
            sheet.setRowCount(sheet.rowCount() - 1);
    } else if (toolName == QLatin1String("toolInsertCol")) {
        if (sheet.setColumnCount(sheet.columnCount() + 1))
            sheet.insertColumns(col, 1);
    } else if (toolName == QLatin1String("toolDeleteCol")) {
        if (sheet.deleteColumns(col, 1))
            sheet.setColumnCount(sheet.columnCount() - 1);
    }
    emit sheetChanged();
}

// ---- reading the grid back ----------------------------------------------------------

void cSpreadPainter::ReadStyle(int Col, int Row)
{
    if (!m_spread || !m_bar)
        return;
    const Sheet &sheet = m_spread->sheet();
    int col = m_spread->activeColumn();
    int row = m_spread->activeRow();
    const bool given = Col >= 1 && Row >= 1;
    if (given) {
        col = Col;
        row = Row;
    }
    const SheetStyle &style = sheet.cellStyle(col, row);

    if (BarTool *name = toolNamed(QStringLiteral("miFoFontName")))
        name->setText(style.fontName);
    if (BarTool *size = toolNamed(QStringLiteral("miFoFontSize")))
        size->setText(sizeText(style.fontSize));
    setChecked(QStringLiteral("miFoBold"), style.bold);
    setChecked(QStringLiteral("miFoItalic"), style.italic);
    setChecked(QStringLiteral("miFoUnderline"), style.underline);
    setChecked(QStringLiteral("miFoLeft"), style.hAlign == HAlign::Left);
    setChecked(QStringLiteral("miFoCenter"), style.hAlign == HAlign::Center);
    setChecked(QStringLiteral("miFoRight"), style.hAlign == HAlign::Right);
    setChecked(QStringLiteral("miFoTop"), style.vAlign == VAlign::Top);
    setChecked(QStringLiteral("miFoMiddle"), style.vAlign == VAlign::Center);
    setChecked(QStringLiteral("miFoBottom"), style.vAlign == VAlign::Bottom);
    // Only a cell moved to tells whether it is merged; the active cell keeps
    // the state the tool has.
    if (given)
        setChecked(QStringLiteral("miFoCenterAcross"), sheet.cellSpan(col, row).inSpan());
    if (BarBand *band = m_bar->band(FormatBand))
        band->refresh();
}

void cSpreadPainter::FillFont()
{
    if (!m_bar)
        return;
    if (BarTool *name = toolNamed(QStringLiteral("miFoFontName"))) {
        name->clearItems();
        const QStringList families = QFontDatabase::families();
        for (const QString &family : families)
            name->addItem(family);
        name->setText(QStringLiteral("宋体"));
        double dpi = 96.0;
        if (QMainWindow *host = m_bar->host())
            dpi = host->logicalDpiX();
        else if (QScreen *screen = QGuiApplication::primaryScreen())
            dpi = screen->logicalDotsPerInchX();
        name->setWidth(qRound(Units::twipsToPixels(2880, dpi)));
    }
    if (BarTool *size = toolNamed(QStringLiteral("miFoFontSize"))) {
        size->clearItems();
        for (const QString &s : fontSizes())
            size->addItem(s);
        size->setText(QStringLiteral("9"));
    }
}

// ---- helpers ------------------------------------------------------------------------

QStringList cSpreadPainter::fontSizes()
{
    return {QStringLiteral(" 8"), QStringLiteral(" 9"), QStringLiteral("10"), QStringLiteral("11"),
            QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
            QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
            QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")};
}

double cSpreadPainter::leadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    QString number;
    bool point = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        number.append(text.at(i++));
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            number.append(c);
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            number.append(c);
        } else {
            break;
        }
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString cSpreadPainter::sizeText(double size)
{
    QString text = QLocale::c().toString(std::round(size * 10000.0) / 10000.0, 'f', 4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

int cSpreadPainter::borderMask(const QString &toolName)
{
    if (toolName == QLatin1String("miBorderNone"))
        return BorderMask::None;
    if (toolName == QLatin1String("miBorderAll"))
        return BorderMask::All;
    if (toolName == QLatin1String("miBorderOutside"))
        return BorderMask::Outline;
    return -1;
}
