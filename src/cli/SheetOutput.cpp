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

bool write(const Sheet &sheet, const QString &path, const QString &title, QString *error, int *pages)
{
    *pages = 0;
    if (isPdf(path)) {
        SheetPdfWriter writer(sheet);
        writer.setTitle(title);
        const bool ok = writer.write(path);
        *pages = writer.pagesWritten();
        if (!ok)
            *error = writer.errorString();
        return ok;
    }
    const std::optional<ExportFormat> format = SheetExporter::formatForFileName(path);
    if (!format) {
        *error = QStringLiteral("不支持的输出格式：输出文件的扩展名须为 %1。").arg(supportedText());
        return false;
    }
    return SheetExporter::create(*format)->write(sheet, path, error);
}

} // namespace SheetOutput
