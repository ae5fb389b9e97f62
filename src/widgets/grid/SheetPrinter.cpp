#include "grid/SheetPrinter.h"

#include "base/AppIdentity.h"
#include "base/Dialogs.h"
#include "grid/PageLayout.h"
#include "grid/PaperSizes.h"
#include "grid/Sheet.h"
#include "grid/SheetPdfWriter.h"
#include "grid/SheetRenderer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>

#include <memory>

namespace {

const QString NothingToPrint = QStringLiteral("工作表中没有可打印的内容。");

QPrinter *&printerSlot()
{
    static QPrinter *printer = nullptr;
    return printer;
}

void deletePrinter()
{
    delete printerSlot();
    printerSlot() = nullptr;
}

QPageLayout::Orientation qtOrientation(PrintOrientation o)
{
    return o == PrintOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// A cancellable progress dialog for long jobs, or nothing for short ones.
std::unique_ptr<QProgressDialog> progressFor(int total, const QString &text, QWidget *parent)
{
    if (total <= SheetPrinter::ProgressThreshold)
        return nullptr;
    auto dlg = std::make_unique<QProgressDialog>(text, QStringLiteral("取消"), 0, total, parent);
    dlg->setWindowTitle(Dialogs::AppTitle);
    dlg->setWindowModality(Qt::WindowModal);
    dlg->setMinimumDuration(0);
    dlg->setAutoClose(false);
    dlg->setAutoReset(false);
    dlg->setValue(0);
    return dlg;
}

// Puts an envelope paper on the printer for one print and gives the printer
// its own paper back afterwards, so that letters printed next are on it again.
// The print dialog's paper list need not know our envelopes (Qt's own falls
// back to its default paper), so the envelope is put on again after it.
class EnvelopeOnPrinter
{
public:
    EnvelopeOnPrinter(QPrinter &printer, const SheetPrintSettings &settings)
        : m_printer(printer), m_kept(printer.pageLayout().pageSize())
    {
        m_active = PaperSizes::isEnvelope(settings.paper);
        m_envelope = PaperSizes::pageSize(settings.paper);
        putOn();
    }
    void putOn()
    {
        if (m_active)
            m_printer.setPageSize(m_envelope);
    }
    ~EnvelopeOnPrinter()
    {
        if (m_active && m_kept.isValid())
            m_printer.setPageSize(m_kept);
    }
    EnvelopeOnPrinter(const EnvelopeOnPrinter &) = delete;
    EnvelopeOnPrinter &operator=(const EnvelopeOnPrinter &) = delete;

private:
    QPrinter &m_printer;
    QPageSize m_kept;
    QPageSize m_envelope;
    bool m_active = false;
};

} // namespace

QPrinter &SheetPrinter::currentPrinter()
{
    QPrinter *&printer = printerSlot();
    if (!printer) {
        printer = new QPrinter(QPrinter::HighResolution);
        if (printer->outputFormat() == QPrinter::PdfFormat)
            printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setFullPage(true);
        printer->setDocName(AppIdentity::programName());
        // Freed with the application, before the print support goes away.
        qAddPostRoutine(deletePrinter);
    }
    return *printer;
}

QString SheetPrinter::currentPrinterName()
{
    const QPrinter &printer = currentPrinter();
    if (printer.outputFormat() == QPrinter::PdfFormat || printer.printerName().isEmpty()) {
        return QPrinterInfo::availablePrinterNames().isEmpty()
                   ? QStringLiteral("PDF文件（本机没有安装打印机）")
                   : QStringLiteral("PDF文件");
    }
    return printer.printerName();
}

QPageSize SheetPrinter::currentPaper()
{
    const QPageSize paper = currentPrinter().pageLayout().pageSize();
    return paper.isValid() ? paper : QPageSize(QPageSize::A4);
}

QPageSize SheetPrinter::paperFor(const SheetPrintSettings &settings)
{
    return PaperSizes::isEnvelope(settings.paper) ? PaperSizes::pageSize(settings.paper) : currentPaper();
}

bool SheetPrinter::print(Sheet &sheet, QWidget *parent)
{
    QPrinter &printer = currentPrinter();
    SheetPrintSettings settings = sheet.printSettings();
    const PageLayout before(sheet, settings, paperFor(settings));
    if (before.isEmpty()) {
        Dialogs::show(parent, NothingToPrint, Dialogs::Icon::Information);
        return false;
    }

    // The print dialog offers the sheet's envelope; what it chooses is used.
    EnvelopeOnPrinter envelope(printer, settings);
    printer.setFullPage(true);
    printer.setPageOrientation(qtOrientation(settings.orientation));
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(0, 0);
    QPrintDialog dlg(&printer, parent);
    dlg.setWindowTitle(QStringLiteral("打印"));
    dlg.setMinMax(1, before.pageCount());
    dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
    dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    envelope.putOn();

    // The dialog may have changed paper and orientation for this print.
    settings.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? PrintOrientation::Landscape
                                                                                        : PrintOrientation::Portrait;
    const QPageSize paper = printer.pageLayout().pageSize().isValid() ? printer.pageLayout().pageSize()
                                                                       : paperFor(settings);
    int from = 1;
    int to = 0; // the last page
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage();
        to = printer.toPage();
    }

    if (printer.outputFormat() == QPrinter::PdfFormat) {
        QString file = printer.outputFileName();
        if (file.trimmed().isEmpty() || QFileInfo(file).isDir()) {
            Dialogs::FileRequest request;
            request.title = QStringLiteral("打印到PDF文件");
            request.filter = QStringLiteral("PDF文件 (*.pdf)");
            request.defaultSuffix = QStringLiteral("pdf");
            request.directory = file;
            file = Dialogs::instance().saveFile(parent, request);
            if (file.isEmpty())
                return false;
        }
        const Result<int> written = writePdf(sheet, settings, paper, from, to, file, printer.docName(), parent);
        if (!written && written.errorCode() != Failure::Cancelled)
            Dialogs::show(parent, written.errorText(), Dialogs::Icon::Error);
        if (written)
            printer.setOutputFileName(file);
        return written.ok();
    }

    const Result<> printed = printPages(sheet, settings, printer, from, to, parent);
    if (!printed && printed.errorCode() != Failure::Cancelled)
        Dialogs::show(parent, printed.errorText(), Dialogs::Icon::Error);
    return printed.ok();
}

Result<int> SheetPrinter::writePdf(const Sheet &sheet, const SheetPrintSettings &settings, const QPageSize &paper,
                                   int from, int to, const QString &fileName, const QString &title, QWidget *parent)
{
    SheetPdfWriter writer(sheet);
    writer.setPaper(paper);
    writer.setPrintSettings(settings);
    writer.setPageRange(from, to);
    writer.setTitle(title);
    const int pages = PageLayout(sheet, settings, paper).pageCount();
    const int total = (to > 0 ? std::min(to, pages) : pages) - std::max(from, 1) + 1;
    std::unique_ptr<QProgressDialog> progress = progressFor(total, QStringLiteral("正在生成PDF文件..."), parent);
    if (progress) {
        writer.setProgress([&progress](int done, int) {
            progress->setValue(done);
            return !progress->wasCanceled();
        });
    }
    return writer.write(fileName);
}

Result<> SheetPrinter::printPages(const Sheet &sheet, const SheetPrintSettings &settings, QPrinter &printer,
                                  int from, int to, QWidget *parent)
{
    printer.setFullPage(true);
    printer.setPageOrientation(qtOrientation(settings.orientation));
    const PageLayout layout(sheet, settings, printer.pageLayout().pageSize());
    const int count = layout.pageCount();
    from = std::max(from, 1);
    to = to > 0 ? std::min(to, count) : count;
    if (count == 0 || from > to)
        return Result<>::failure(NothingToPrint);

    QPainter painter;
    if (!painter.begin(&printer))
        return Result<>::failure(QStringLiteral("无法开始打印：打印机%1不可用。").arg(printer.printerName()));
    SheetRenderer renderer(sheet, layout);
    std::unique_ptr<QProgressDialog> progress = progressFor(to - from + 1, QStringLiteral("正在打印..."), parent);
    for (int page = from; page <= to; ++page) {
        if (page > from && !printer.newPage()) {
            painter.end();
            return Result<>::failure(QStringLiteral("打印第%1页时出错。").arg(page));
        }
        painter.save();
        SheetRenderer::scaleToTwips(painter, printer);
        renderer.renderPage(painter, page - 1);
        painter.restore();
        if (progress) {
            progress->setValue(page - from + 1);
            if (progress->wasCanceled()) {
                printer.abort();
                painter.end();
                return Result<>::failure(QStringLiteral("已取消打印。"), Failure::Cancelled);
            }
        }
    }
    painter.end();
    return {};
}
