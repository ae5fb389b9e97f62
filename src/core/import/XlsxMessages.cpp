/*
 * Builds the Chinese refusal messages the .xlsx reader returns, each naming the part or the cap it
 * concerns. Byte caps are written through LedgerFile::sizeText.
 */
#include "import/XlsxMessages.h"

#include "import/LedgerFile.h"

#include <QXmlStreamReader>

namespace XlsxReader::detail {

const QString NotAWorkbook = QStringLiteral("文件不是有效的 Excel 工作簿（.xlsx）。");

QString broken(const QString &part)
{
    return QStringLiteral("Excel 工作簿已损坏：其中的 %1 无法读取。").arg(part);
}

QString brokenXml(const QString &part, const QXmlStreamReader &xml)
{
    // The line number is read from the reader as it stands, so it points to where parsing stopped.
    return QStringLiteral("Excel 工作簿已损坏：其中的 %1 在第 %2 行不是有效的 XML。").arg(part).arg(xml.lineNumber());
}

QString tooLargePart(const QString &part, qint64 cap)
{
    return QStringLiteral("Excel 工作簿中的 %1 解压后超过 %2，不像正常的工作簿，没有读入。")
        .arg(part, LedgerFile::sizeText(cap));
}

QString readTwice(const QString &part)
{
    return QStringLiteral("Excel 工作簿中的 %1 被引用了不止一次（如两个工作表指向同一部分），不像正常的工作簿，没有读入。")
        .arg(part);
}

QString unreasonableXml(const QString &part)
{
    return QStringLiteral("Excel 工作簿中的 %1 的 XML 结构不合常理（文档类型声明、过深的嵌套、过多的属性或不是 UTF-8 编码），"
                          "不像 Excel 保存的工作簿，没有读入。")
        .arg(part);
}

QString tooLongRun(const QString &part, qint64 bytes)
{
    return QStringLiteral("Excel 工作簿中的 %1 有一段连续的内容超过 %2，不像正常的工作簿，没有读入。")
        .arg(part, LedgerFile::sizeText(bytes));
}

QString tooMuchText(qint64 cap)
{
    return QStringLiteral("Excel 工作簿中的文字超过 %1，不像正常的工作簿，没有读入。").arg(LedgerFile::sizeText(cap));
}

QString tooMany(const QString &what, int cap)
{
    // The counted noun goes right after 的 with no space, and the cap is written as a plain number.
    return QStringLiteral("Excel 工作簿中的%1超过 %2 个，不像正常的工作簿，没有读入。").arg(what).arg(cap);
}

} // namespace XlsxReader::detail
