#include "cli/SheetOutput.h"

#include "grid/export/SheetExporter.h"
#include "grid/SheetPdfWriter.h"

#include <QFileInfo>

namespace SheetOutput {

namespace {
bool isPdf(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}
} // namespace

bool isSupported(const QString &path)
{
    return isPdf(path) || SheetExporter::formatForFileName(path).has_value();
}

QString supportedText()
{
    return QStringLiteral(".pdf、.xlsx、.html、.xml 或 .txt");
}

Result<int> write(const Sheet &sheet, const QString &path, const QString &title)
{
    if (isPdf(path)) {
        SheetPdfWriter writer(sheet);
        writer.setTitle(title);
        return writer.write(path);
    }
    const std::optional<ExportFormat> format = SheetExporter::formatForFileName(path);
    if (!format)
        return Result<int>::failure(
            QStringLiteral("不支持的输出格式：输出文件的扩展名须为 %1。").arg(supportedText()));
    if (const Result<> written = SheetExporter::create(*format)->write(sheet, path); !written)
        return written.error();
    return 0;
}

} // namespace SheetOutput
