#include "grid/export/TextExporter.h"

#include "grid/export/ExportArea.h"
#include "grid/export/ExportFile.h"
#include "grid/Sheet.h"

QString TextExporter::quoted(const QString &field)
{
    const bool needs = field.startsWith(u'"') || field.contains(u'\t') || field.contains(u'\n')
                       || field.contains(u'\r');
    if (!needs)
        return field;
    QString out = field;
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

Result<> TextExporter::write(const Sheet &sheet, const QString &fileName) const
{
    ExportFile file(fileName);
    if (const Result<> opened = file.open(); !opened)
        return opened;
    file.write("\xEF\xBB\xBF", 3);

    const ExportArea area(sheet);
    const auto &columns = area.shownColumns();
    QString line;
    const auto endLine = [&] {
        line += QStringLiteral("\r\n");
        file.write(line);
        line.clear();
    };

    if (area.hasCaptions()) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                line += u'\t';
            line += quoted(ExportArea::printable(sheet.columnHeaderText(columns[i])));
        }
        endLine();
    }
    for (int row : area.shownRows()) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                line += u'\t';
            const ExportArea::Piece p = area.piece(columns[i], row);
            if (p.kind != ExportArea::Piece::Covered)
                line += quoted(area.shownText(p.sourceCol, p.sourceRow));
        }
        endLine();
    }
    return file.commit();
}
