#include "grid/export/SheetExporter.h"

#include "grid/export/ExcelExporter.h"
#include "grid/export/HtmlExporter.h"
#include "grid/export/TextExporter.h"
#include "grid/export/XmlExporter.h"

#include <QFileInfo>

std::unique_ptr<SheetExporter> SheetExporter::create(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Excel: return std::make_unique<ExcelExporter>();
    case ExportFormat::Html: return std::make_unique<HtmlExporter>();
    case ExportFormat::Xml: return std::make_unique<XmlExporter>();
    case ExportFormat::Text: return std::make_unique<TextExporter>();
    }
    return nullptr;
}

std::optional<ExportFormat> SheetExporter::formatForFileName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"xlsx")
        return ExportFormat::Excel;
    if (suffix == u"html" || suffix == u"htm")
        return ExportFormat::Html;
    if (suffix == u"xml")
        return ExportFormat::Xml;
    if (suffix == u"txt")
        return ExportFormat::Text;
    return std::nullopt;
}
