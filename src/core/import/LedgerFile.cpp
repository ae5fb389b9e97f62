#include "import/LedgerFile.h"

#include <QDir>

#include <cmath>

int LedgerTable::columnCount() const
{
    qsizetype n = 0;
    for (const QStringList &row : rows)
        n = qMax(n, row.size());
    return int(n);
}

QString LedgerTable::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    return rows[size_t(row)].value(column);
}

QStringList LedgerWorkbook::sheetNames() const
{
    QStringList names;
    for (const LedgerTable &sheet : sheets)
        names << sheet.sheetName;
    return names;
}

namespace LedgerFile {

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString sizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', bytes % (1024 * 1024) ? 1 : 0);
    return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
}

QString tooLargeFile(qint64 bytes, qint64 cap)
{
    return QStringLiteral("文件太大：%1，最多能读入 %2。").arg(sizeText(bytes), sizeText(cap));
}

QString tooManyCells(qint64 cap)
{
    return QStringLiteral("文件的单元格太多：超过 %1 个，没有读入。请只保留需要导入的行和列后再试。").arg(cap);
}

QString tooLongField(int row, qint64 cap)
{
    return QStringLiteral("文件第 %1 行有一个单元格的内容超过 %2 个字，这不像账簿数据，没有读入。").arg(row).arg(cap);
}

QString tooManyRows(int cap)
{
    return QStringLiteral("文件的行太多：超过 %1 行，没有读入。").arg(cap);
}

QString tooManyColumns(int cap)
{
    return QStringLiteral("文件的列太多：超过 %1 列，没有读入。").arg(cap);
}

QString cannotRead(const QString &path)
{
    return QStringLiteral("无法读取文件 %1。").arg(QDir::toNativeSeparators(path));
}

} // namespace LedgerFile
