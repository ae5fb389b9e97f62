/*
 * Gives a ragged list of rows a rectangular view through LedgerTable's columnCount and cell.
 * checkInputFile checks a path before it is read. numberText and percentText write numbers as
 * text. The remaining functions build the user-facing messages about files, limits and sheets,
 * with sizes written by sizeText.
 */
#include "import/LedgerFile.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

// Rows may differ in length: the count is the widest row's, and 0 for a table without rows.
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
    // QStringList::value gives an empty string for a column past this row's end.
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

Result<> checkInputFile(const QString &path, const LedgerLimits &limits)
{
    // QFileInfo follows links; a device, a pipe or a socket is no file to it.
    const QFileInfo info(path);
    // Existence is checked first, so a missing path gets the plain read failure rather than the
    // not-a-file message.
    if (!info.exists())
        return Result<>::failure(cannotRead(path));
    if (!info.isFile())
        return Result<>::failure(QStringLiteral("“%1”不是普通的文件（而是文件夹、设备或管道等），无法读入。")
                                     .arg(QDir::toNativeSeparators(path)));
    if (info.size() > limits.maxInputBytes)
        return Result<>::failure(tooLargeFile(info.size(), limits.maxInputBytes));
    return {};
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Whole values under 1e15 are written as integers ("1234", never "1234.0" or an exponent).
    // Others get 15 significant digits, so 0.1 + 0.2 is written "0.3".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Qt writes the exponent as C does ("e+18"); Excel writes "E+18".
    return QString::number(value, 'g', 15).toUpper();
}

QString percentText(double value, int decimals)
{
    if (!std::isfinite(value))
        return numberText(value);
    decimals = qBound(0, decimals, 30);
    // The value's 15 significant digits and where its decimal point stands,
    // then the point moved two places: exact in decimal, where multiplying
    // by 100 in binary gives 3.4499999999999997 for 0.0345.
    QString whole = QStringLiteral("0");
    QString fraction;
    if (value != 0) {
        const QString e = QString::number(std::fabs(value), 'e', 14); // "3.45000000000000e-02"
        const qsizetype mark = e.indexOf(u'e');
        QString digits = e.left(1) + e.mid(2, mark - 2);
        while (digits.size() > 1 && digits.endsWith(u'0'))
            digits.chop(1);
        // For 0.0345, digits is "345" and the exponent −2, so before = −2 + 1 + 2 = 1, giving "3"
        // and "45": "3.45%". For 0.0001, before = −1, so the fraction is "01": "0.01%". For 12,
        // before = 4 against two digits, giving "1200%".
        const int before = e.mid(mark + 1).toInt() + 1 + 2; // digits before the point, as a percent
        if (before <= 0) {
            fraction = QString(-before, u'0') + digits;
        } else if (before >= digits.size()) {
            whole = digits + QString(before - digits.size(), u'0');
        } else {
            whole = digits.left(before);
            fraction = digits.mid(before);
        }
    }
    // decimals only pads with zeros and never rounds: 0.0345 with 4 gives "3.4500%", but with 0
    // still "3.45%".
    if (fraction.size() < decimals)
        fraction += QString(decimals - fraction.size(), u'0');
    QString text = value < 0 ? QStringLiteral("-") : QString();
    text += whole;
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return text + u'%';
}

QString sizeText(qint64 bytes)
{
    // One decimal unless the size is a whole number of MiB: 1.5 MiB gives "1.5 MB", 2 MiB "2 MB".
    // Below 1 MiB, kilobytes are rounded up, so 1 byte gives "1 KB".
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', bytes % (1024 * 1024) ? 1 : 0);
    return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
}

QString tooLargeFile(qint64 bytes, qint64 cap)
{
    return QStringLiteral("文件太大：%1，最多能读入 %2。").arg(sizeText(bytes), sizeText(cap));
}

QString tooMuchUnpacked(qint64 cap)
{
    return QStringLiteral("文件解压后的内容太多：超过 %1，没有读入。请只保留需要导入的工作表后再试。").arg(sizeText(cap));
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

QString noSuchSheet(int sheet, qsizetype count)
{
    // sheet is 0-based and shown 1-based; a negative sheet gives the count alone.
    if (sheet < 0)
        return QStringLiteral("文件只有 %1 个工作表。").arg(count);
    return QStringLiteral("文件只有 %1 个工作表，没有第 %2 个。").arg(count).arg(sheet + 1);
}

QString cannotRead(const QString &path)
{
    return QStringLiteral("无法读取文件 %1。").arg(QDir::toNativeSeparators(path));
}

} // namespace LedgerFile
