#include "grid/SheetPdfWriter.h"

#include "base/AppIdentity.h"
#include "base/Units.h"
#include "grid/PageLayout.h"
#include "grid/Sheet.h"
#include "grid/SheetRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

SheetPdfWriter::SheetPdfWriter(const Sheet &sheet) : m_sheet(sheet) {}

Result<int> SheetPdfWriter::write(const QString &fileName)
{
    auto failure = [](const QString &text, int code = 0) { return Result<int>::failure(text, code); };

    const QString shown = QDir::toNativeSeparators(fileName);
    if (fileName.trimmed().isEmpty() || QFileInfo(fileName).isDir())
        return failure(QStringLiteral("请指定要保存的PDF文件名。"));
    const PageLayout layout(m_sheet, m_settings ? *m_settings : m_sheet.printSettings(), m_paper);
    const int count = layout.pageCount();
    const int from = m_from > 0 ? m_from : 1;
    const int to = m_to > 0 ? std::min(m_to, count) : count;
    if (count == 0 || from > to)
        return failure(count == 0 ? QStringLiteral("工作表中没有可打印的内容。")
                                  : QStringLiteral("所选页码范围内没有可打印的页。"));

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return failure(QStringLiteral("无法写入文件 %1：%2").arg(shown, file.errorString()));

    QPdfWriter pdf(&file);
    pdf.setResolution(Units::TwipsPerInch);
    pdf.setCreator(AppIdentity::programName());
    if (!m_title.isEmpty())
        pdf.setTitle(m_title);
    pdf.setPageLayout(QPageLayout(layout.paper(),
                                  layout.isLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                  QMarginsF(0, 0, 0, 0)));

    QPainter painter;
    if (!painter.begin(&pdf)) {
        file.cancelWriting();
        return failure(QStringLiteral("无法生成PDF文件 %1。").arg(shown));
    }
    SheetRenderer renderer(m_sheet, layout);
    const int total = to - from + 1;
    int pages = 0;
    for (int page = from; page <= to; ++page) {
        if (page > from)
            pdf.newPage();
        painter.save();
        SheetRenderer::scaleToTwips(painter, pdf);
        renderer.renderPage(painter, page - 1);
        painter.restore();
        ++pages;
        if (m_progress && !m_progress(pages, total)) {
            painter.end();
            file.cancelWriting();
            return failure(QStringLiteral("已取消，没有写入文件 %1。").arg(shown), Failure::Cancelled);
        }
    }
    painter.end();
    // QSaveFile does not notice a write that fails while commit() empties its
    // buffer, and would put the cut-short file in place: empty it here. A disk
    // that fills up takes part of a write without an error; the second try
    // fails with the reason.
    if (!file.flush() && !file.flush()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return failure(QStringLiteral("无法写入文件 %1：%2").arg(shown, why));
    }
    if (!file.commit())
        return failure(QStringLiteral("无法写入文件 %1：%2").arg(shown, file.errorString()));
    return pages;
}
