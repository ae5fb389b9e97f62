#include "import/XlsMessages.h"

#include "import/LedgerFile.h"

#include <QDir>

namespace XlsReader::detail {

QString notAWorkbook(const QString &path)
{
    return QStringLiteral("不是 Excel 97–2003 工作簿，或文件已损坏：%1。").arg(QDir::toNativeSeparators(path));
}

const QString Encrypted =
    QStringLiteral("Excel 工作簿设有打开密码（已加密），无法读入。请在 Excel 中去掉密码、另存后再试。");

const QString NoWorkbookStream = QStringLiteral(
    "文件中没有 Excel 工作簿：可能是设有打开密码的工作簿，或别的 Office 文件（如 Word 文档）。");

const QString Unreasonable =
    QStringLiteral("Excel 97–2003 工作簿已损坏，或其中的工作表大得不合常理，没有读入。");

const QString BadCharacters =
    QStringLiteral("Excel 97–2003 工作簿中有文字无法按工作簿的字符集转换，没有读入。");

QString brokenSheet(const QString &name)
{
    return QStringLiteral("Excel 97–2003 工作簿已损坏：其中的工作表“%1”无法读取。").arg(name);
}

QString tooMuchText(qint64 cap)
{
    return QStringLiteral("Excel 97–2003 工作簿中的文字超过 %1，不像正常的工作簿，没有读入。")
        .arg(LedgerFile::sizeText(cap));
}

} // namespace XlsReader::detail
