#include "import/LedgerReader.h"

#include "import/CsvReader.h"
#include "import/XlsReader.h"
#include "import/XlsxReader.h"

#include <QFile>
#include <QFileInfo>

namespace LedgerReader {

Result<LedgerWorkbook> readFile(const QString &path, const LedgerLimits &limits)
{
    using R = Result<LedgerWorkbook>;
    QByteArray magic;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return R::failure(LedgerFile::cannotRead(path));
        magic = file.peek(8);
    }
    if (magic.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return XlsxReader::readFile(path, limits);
    if (magic == QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return XlsReader::readFile(path, limits);

    Result<CsvReader::Text> text = CsvReader::readFile(path, limits);
    if (!text)
        return R(text.error());
    LedgerWorkbook out;
    out.sheets.push_back(std::move(text->table));
    out.sheets.back().sheetName = QFileInfo(path).completeBaseName();
    return out;
}

QString fileFilter()
{
    return QStringLiteral("表格文件 (*.xlsx *.xlsm *.xls *.csv *.txt);;所有文件 (*)");
}

} // namespace LedgerReader
