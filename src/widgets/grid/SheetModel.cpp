#include "grid/SheetModel.h"

#include "grid/GridClipboard.h"
#include "grid/NumberFormat.h"
#include "grid/Sheet.h"
#include "grid/SheetFit.h"
#include "grid/SheetNotifier.h"

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>

SheetModel::SheetModel(Sheet *sheet, QObject *parent) : QAbstractTableModel(parent), m_sheet(sheet)
{
    connectSheet();
}

SheetModel::~SheetModel()
{
    disconnectSheet();
}

void SheetModel::setSheet(Sheet *sheet)
{
    if (sheet == m_sheet)
        return;
    beginResetModel();
    disconnectSheet();
    m_sheet = sheet;
    connectSheet();
    endResetModel();
    emit settingsChanged();
}

void SheetModel::disconnectSheet()
{
    for (const QMetaObject::Connection &c : m_connections)
        QObject::disconnect(c);
    m_connections.clear();
}

void SheetModel::connectSheet()
{
    if (!m_sheet)
        return;
    SheetNotifier *n = m_sheet->notifier();
    auto &c = m_connections;
    c.push_back(connect(n, &SheetNotifier::cellsChanged, this, &SheetModel::onCellsChanged));
    c.push_back(connect(n, &SheetNotifier::rowsChanged, this, &SheetModel::onRowsChanged));
    c.push_back(connect(n, &SheetNotifier::columnsChanged, this, &SheetModel::onColumnsChanged));
    c.push_back(connect(n, &SheetNotifier::spansChanged, this, &SheetModel::spansChanged));
    c.push_back(connect(n, &SheetNotifier::settingsChanged, this, &SheetModel::settingsChanged));
    c.push_back(connect(n, &SheetNotifier::selectionChanged, this, &SheetModel::sheetSelectionChanged));

    c.push_back(connect(n, &SheetNotifier::rowsAboutToBeInserted, this, [this](int first, int last) {
        emit structureAboutToChange();
        beginInsertRows(QModelIndex(), first - 1, last - 1);
    }));
    c.push_back(connect(n, &SheetNotifier::rowsInserted, this, [this](int, int) {
        endInsertRows();
        emit structureChanged();
    }));
    c.push_back(connect(n, &SheetNotifier::rowsAboutToBeRemoved, this, [this](int first, int last) {
        emit structureAboutToChange();
        beginRemoveRows(QModelIndex(), first - 1, last - 1);
    }));
    c.push_back(connect(n, &SheetNotifier::rowsRemoved, this, [this](int, int) {
        endRemoveRows();
        emit structureChanged();
    }));
    c.push_back(connect(n, &SheetNotifier::columnsAboutToBeInserted, this, [this](int first, int last) {
        emit structureAboutToChange();
        beginInsertColumns(QModelIndex(), first - 1, last - 1);
    }));
    c.push_back(connect(n, &SheetNotifier::columnsInserted, this, [this](int, int) {
        endInsertColumns();
        emit structureChanged();
    }));
    c.push_back(connect(n, &SheetNotifier::columnsAboutToBeRemoved, this, [this](int first, int last) {
        emit structureAboutToChange();
        beginRemoveColumns(QModelIndex(), first - 1, last - 1);
    }));
    c.push_back(connect(n, &SheetNotifier::columnsRemoved, this, [this](int, int) {
        endRemoveColumns();
        emit structureChanged();
    }));
    c.push_back(connect(n, &SheetNotifier::aboutToReset, this, [this] { beginResetModel(); }));
    c.push_back(connect(n, &SheetNotifier::reset, this, [this] {
        endResetModel();
        emit settingsChanged();
    }));
    // The sheet goes away with its notifier: show nothing from then on.
    c.push_back(connect(n, &QObject::destroyed, this, [this] {
        m_connections.clear(); // they die with the notifier
        Sheet *gone = m_sheet;
        emit sheetDestroyed(gone); // a view may give the model another sheet here
        if (m_sheet == gone) {
            beginResetModel();
            m_sheet = nullptr;
            endResetModel();
        }
    }));
}

bool SheetModel::isCell(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && !index.parent().isValid() && index.row() < rowCount()
           && index.column() < columnCount();
}

int SheetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_sheet ? 0 : m_sheet->rowCount();
}

int SheetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_sheet ? 0 : m_sheet->columnCount();
}

Qt::Alignment SheetModel::alignment(const SheetStyle &s)
{
    int h = Qt::AlignLeft;
    if (s.hAlign == HAlign::Right)
        h = Qt::AlignRight;
    else if (s.hAlign == HAlign::Center)
        h = Qt::AlignHCenter;
    int v = Qt::AlignVCenter;
    if (s.vAlign == VAlign::Top)
        v = Qt::AlignTop;
    else if (s.vAlign == VAlign::Bottom)
        v = Qt::AlignBottom;
    return Qt::Alignment(h | v);
}

QVariant SheetModel::data(const QModelIndex &index, int role) const
{
    if (!m_sheet || !isCell(index))
        return QVariant();
    const int col = sheetColumn(index);
    const int row = sheetRow(index);
    const SheetStyle &style = m_sheet->cellStyle(col, row);
    switch (role) {
    case Qt::DisplayRole:
        return style.type == CellType::CheckBox ? QString() : m_sheet->displayText(col, row);
    case Qt::EditRole:
        if (style.type == CellType::Number) {
            if (const auto v = m_sheet->cellValue(col, row))
                return NumberFormat::plain(*v);
        }
        return m_sheet->cellText(col, row);
    case CellTextRole:
        return m_sheet->cellText(col, row);
    case Qt::CheckStateRole:
        if (style.type != CellType::CheckBox)
            return QVariant();
        return int(m_sheet->cellValue(col, row).value_or(0) != 0 ? Qt::Checked : Qt::Unchecked);
    case Qt::FontRole:
        return style.font();
    case Qt::TextAlignmentRole:
        return int(alignment(style));
    case Qt::ForegroundRole:
        return style.foreColor.isValid() ? QVariant(QBrush(style.foreColor)) : QVariant();
    case Qt::BackgroundRole:
        return style.backColor.isValid() ? QVariant(QBrush(style.backColor)) : QVariant();
    case Qt::ToolTipRole: {
        if (!m_textWidth || style.type == CellType::CheckBox || style.wordWrap)
            return QVariant();
        const QString text = m_sheet->displayText(col, row);
        if (text.isEmpty() || fittedText(style.font(), text, m_textWidth(col, row)) == text)
            return QVariant();
        return text;
    }
    case CellTypeRole:
        return int(style.type);
    case LockedRole:
        return style.locked;
    case StyleIndexRole:
        return m_sheet->cellStyleIndex(col, row);
    default:
        return QVariant();
    }
}

bool SheetModel::isCellEditable(int col, int row) const
{
    return m_sheet && GridClipboard::isCellWritable(*m_sheet, col, row);
}

std::optional<QString> SheetModel::normalizedEntry(int col, int row, const QString &text) const
{
    if (!m_sheet)
        return std::nullopt;
    return GridClipboard::cellEntry(*m_sheet, col, row, text);
}

bool SheetModel::writeEntry(int col, int row, const QString &text)
{
    if (!isCellEditable(col, row))
        return false;
    const std::optional<QString> entry = normalizedEntry(col, row, text);
    if (!entry)
        return false;
    if (m_sheet->cellText(col, row) != *entry)
        m_sheet->setCellText(col, row, *entry);
    return true;
}

bool SheetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_sheet || !isCell(index))
        return false;
    const int col = sheetColumn(index);
    const int row = sheetRow(index);
    switch (role) {
    case Qt::EditRole:
    case Qt::DisplayRole:
    case CellTextRole:
        return writeEntry(col, row, value.toString());
    case Qt::CheckStateRole:
        if (m_sheet->cellType(col, row) != CellType::CheckBox)
            return false;
        return writeEntry(col, row,
                          value.toInt() == Qt::Unchecked ? QStringLiteral("0") : QStringLiteral("1"));
    default:
        return false;
    }
}

QFont SheetModel::shrunkFont(const QFont &font, const QString &text, int width)
{
    const qreal need = QFontMetricsF(font).horizontalAdvance(text);
    if (need <= width || need <= 0)
        return font;
    const qreal scale = std::max<qreal>(SheetFit::MinScale, width / need);
    QFont f = font;
    if (font.pixelSize() > 0)
        f.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
    else
        f.setPointSizeF(font.pointSizeF() * scale);
    return f;
}

QString SheetModel::fittedText(const QFont &font, const QString &text, int width)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    return metrics.elidedText(text, Qt::ElideRight, std::max(width, 0));
}

QString SheetModel::columnLetters(int col)
{
    QString out;
    while (col > 0) {
        const int rem = (col - 1) % 26;
        out.prepend(QChar(u'A' + rem));
        col = (col - 1) / 26;
    }
    return out;
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_sheet || section < 0)
        return QVariant();
    const bool horizontal = orientation == Qt::Horizontal;
    if (section >= (horizontal ? m_sheet->columnCount() : m_sheet->rowCount()))
        return QVariant();
    const int n = section + 1;
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = horizontal ? m_sheet->columnHeaderText(n) : m_sheet->rowHeaderText(n);
        if (!text.isEmpty())
            return text;
        return horizontal ? columnLetters(n) : QString::number(n);
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return QVariant();
    }
}

Qt::ItemFlags SheetModel::flags(const QModelIndex &index) const
{
    if (!m_sheet || !isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int col = sheetColumn(index);
    const int row = sheetRow(index);
    if (isCellEditable(col, row)) {
        if (m_sheet->cellType(col, row) == CellType::CheckBox)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

void SheetModel::onCellsChanged(const SheetRange &range)
{
    if (!m_sheet)
        return;
    const int cols = m_sheet->columnCount();
    const int rows = m_sheet->rowCount();
    if (range.row1 == 0 && range.col2 >= 1 && cols > 0)
        emit headerDataChanged(Qt::Horizontal, std::max(range.col1, 1) - 1, std::min(range.col2, cols) - 1);
    if (range.col1 == 0 && range.row2 >= 1 && rows > 0)
        emit headerDataChanged(Qt::Vertical, std::max(range.row1, 1) - 1, std::min(range.row2, rows) - 1);
    const int c1 = std::max(range.col1, 1), c2 = std::min(range.col2, cols);
    const int r1 = std::max(range.row1, 1), r2 = std::min(range.row2, rows);
    if (c1 <= c2 && r1 <= r2)
        emit dataChanged(index(r1 - 1, c1 - 1), index(r2 - 1, c2 - 1));
}

void SheetModel::onRowsChanged(int first, int last)
{
    if (!m_sheet)
        return;
    const int r1 = std::max(first, 1), r2 = std::min(last, m_sheet->rowCount());
    if (r1 <= r2)
        emit headerDataChanged(Qt::Vertical, r1 - 1, r2 - 1);
    emit rowAttributesChanged(first, last);
}

void SheetModel::onColumnsChanged(int first, int last)
{
    if (!m_sheet)
        return;
    const int c1 = std::max(first, 1), c2 = std::min(last, m_sheet->columnCount());
    if (c1 <= c2)
        emit headerDataChanged(Qt::Horizontal, c1 - 1, c2 - 1);
    emit columnAttributesChanged(first, last);
}
