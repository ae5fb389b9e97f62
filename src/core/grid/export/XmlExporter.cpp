#include "grid/export/XmlExporter.h"

#include "grid/export/ExportArea.h"
#include "grid/export/ExportFile.h"
#include "grid/export/Markup.h"
#include "grid/Sheet.h"

#include <vector>

Result<> XmlExporter::write(const Sheet &sheet, const QString &fileName) const
{
    ExportFile file(fileName);
    if (const Result<> opened = file.open(); !opened)
        return opened;

    const ExportArea area(sheet);
    const auto &columns = area.shownColumns();
    // The name attribute of each shown column, escaped once.
    std::vector<QString> names;
    names.reserve(columns.size());
    for (int c : columns) {
        const QString caption = ExportArea::printable(sheet.columnHeaderText(c));
        names.push_back(caption.isEmpty() ? QString()
                                          : QStringLiteral(" name=\"%1\"").arg(Markup::escaped(caption)));
    }

    file.write(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tavo>\n"));
    QString out;
    for (int row : area.shownRows()) {
        QString cells;
        for (size_t i = 0; i < columns.size(); ++i) {
            const ExportArea::Piece p = area.piece(columns[i], row);
            if (p.kind == ExportArea::Piece::Covered)
                continue;
            const QString text = area.shownText(p.sourceCol, p.sourceRow);
            if (text.isEmpty() && p.kind != ExportArea::Piece::Anchor)
                continue;
            cells += QStringLiteral("    <Cell col=\"%1\"").arg(columns[i]);
            cells += names[i];
            if (p.kind == ExportArea::Piece::Anchor) {
                if (p.cols > 1)
                    cells += QStringLiteral(" cols=\"%1\"").arg(p.cols);
                if (p.rows > 1)
                    cells += QStringLiteral(" rows=\"%1\"").arg(p.rows);
            }
            if (text.isEmpty()) {
                cells += QLatin1String("/>\n");
            } else {
                cells += u'>';
                cells += Markup::escaped(text);
                cells += QLatin1String("</Cell>\n");
            }
        }
        out = QStringLiteral("  <TavoData row=\"%1\"").arg(row);
        if (cells.isEmpty())
            out += QLatin1String("/>\n");
        else
            out += QLatin1String(">\n") + cells + QLatin1String("  </TavoData>\n");
        file.write(out);
    }
    file.write(QByteArrayLiteral("</Tavo>\n"));
    return file.commit();
}
