#include "grid/SheetPdfWriter.h"

#include "base/AppIdentity.h"
#include "base/Units.h"
#include "grid/PageLayout.h"
#include "grid/PdfPages.h"
#include "grid/Sheet.h"
#include "grid/SheetRenderer.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Every batch embeds its own font subsets, which costs about as much as
// drawing some dozens of pages: a document is cut only where the batches
// stay long, and at most this many are drawn at once, each thread holding
// Qt's page buffers (some tens of MiB) while it draws.
constexpr int MinBatchPages = 100;
constexpr int MaxBatchPages = 1000;
constexpr int MaxThreads = 4;

// The pages from..to (indexes) cut into batches for threads threads; one
// thread too takes a long document in batches, so that no more than a
// batch is ever held in memory.
std::vector<std::vector<int>> batchesOf(int from, int to, int threads)
{
    const int total = to - from + 1;
    const int size =
        total < 2 * MinBatchPages ? total : std::clamp(total / (threads * 4), MinBatchPages, MaxBatchPages);
    std::vector<std::vector<int>> batches;
    for (int first = from; first <= to; first += size) {
        std::vector<int> pages;
        for (int p = first; p <= std::min(to, first + size - 1); ++p)
            pages.push_back(p);
        batches.push_back(std::move(pages));
    }
    return batches;
}

} // namespace

SheetPdfWriter::SheetPdfWriter(const Sheet &sheet) : m_sheet(sheet) {}

Result<QByteArray> SheetPdfWriter::drawPages(const PageLayout &layout, SheetRenderer &renderer,
                                            const std::vector<int> &pages, const PageDone &afterPage)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(Units::TwipsPerInch);
        pdf.setCreator(AppIdentity::programName());
        pdf.setPageLayout(QPageLayout(layout.paper(),
                                      layout.isLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&pdf))
            return Result<QByteArray>::failure(QStringLiteral("PDF绘图引擎无法启动。"));
        bool first = true;
        for (const int page : pages) {
            if (!first)
                pdf.newPage();
            first = false;
            painter.save();
            SheetRenderer::scaleToTwips(painter, pdf);
            renderer.renderPage(painter, page);
            painter.restore();
            if (afterPage && !afterPage()) {
                painter.end();
                return QByteArray();
            }
        }
        painter.end();
    }
    buffer.close();
    return bytes;
}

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
    auto cancelled = [&] {
        file.cancelWriting();
        return failure(QStringLiteral("已取消，没有写入文件 %1。").arg(shown), Failure::Cancelled);
    };
    auto broken = [&](const QString &why) {
        file.cancelWriting();
        return failure(QStringLiteral("无法生成PDF文件 %1：%2").arg(shown, why));
    };

    const int total = to - from + 1;
    const int threads =
        total < 2 * MinBatchPages ? 1 : std::clamp(QThread::idealThreadCount(), 1, MaxThreads);
    const std::vector<std::vector<int>> batches = batchesOf(from - 1, to - 1, threads);
    PdfJoin join(file);

    // Batches done and not yet joined, held until their turn; a thread does
    // not run further ahead of the joining than a batch each.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::optional<Result<QByteArray>>> done(batches.size());
    size_t joined = 0;
    size_t next = 0;
    std::atomic<int> pagesDrawn{0};
    std::atomic<bool> stop{false};
    auto work = [&] {
        SheetRenderer renderer(m_sheet, layout);
        for (;;) {
            size_t b = 0;
            {
                std::unique_lock<std::mutex> held(lock);
                changed.wait(held, [&] { return stop || next >= batches.size() || next < joined + size_t(threads) + 1; });
                if (stop || next >= batches.size())
                    return;
                b = next++;
            }
            Result<QByteArray> drawn = drawPages(layout, renderer, batches[b], [&] {
                ++pagesDrawn;
                return !stop;
            });
            {
                const std::lock_guard<std::mutex> held(lock);
                done[b] = std::move(drawn);
            }
            changed.notify_all();
        }
    };

    std::vector<std::thread> pool;
    if (threads > 1) {
        for (int t = 0; t < threads; ++t)
            pool.emplace_back(work);
    }
    auto finishThreads = [&] {
        {
            const std::lock_guard<std::mutex> held(lock);
            stop = true;
        }
        changed.notify_all();
        for (std::thread &t : pool)
            t.join();
        pool.clear();
    };

    // This thread joins the batches in order and reports the progress;
    // alone, it draws them too.
    std::optional<SheetRenderer> renderer;
    if (threads == 1)
        renderer.emplace(m_sheet, layout);
    int reported = 0;
    for (size_t b = 0; b < batches.size(); ++b) {
        Result<QByteArray> drawn = QByteArray();
        if (threads == 1) {
            bool goOn = true;
            drawn = drawPages(layout, *renderer, batches[b], [&] {
                goOn = !m_progress || m_progress(++reported, total);
                return goOn;
            });
            if (!goOn)
                return cancelled();
        } else {
            std::unique_lock<std::mutex> held(lock);
            while (!done[b]) {
                changed.wait_for(held, std::chrono::milliseconds(20));
                if (const int now = pagesDrawn; m_progress && now != reported && threads > 1) {
                    reported = now;
                    held.unlock();
                    const bool goOn = m_progress(now, total);
                    held.lock();
                    if (!goOn) {
                        held.unlock();
                        finishThreads();
                        return cancelled();
                    }
                }
            }
            drawn = std::move(*done[b]);
            done[b].reset();
            joined = b + 1;
            held.unlock();
            changed.notify_all();
        }
        if (!drawn) {
            finishThreads();
            return broken(drawn.errorText());
        }
        const Result<PdfPages> batch = PdfPages::read(*drawn);
        if (!batch) {
            finishThreads();
            return broken(batch.errorText());
        }
        std::vector<int> all(size_t(batch->pageCount()));
        for (int p = 0; p < batch->pageCount(); ++p)
            all[size_t(p)] = p;
        if (const Result<> appended = join.append(*batch, all); !appended) {
            finishThreads();
            file.cancelWriting();
            return failure(QStringLiteral("无法写入文件 %1：%2").arg(shown, appended.errorText()));
        }
    }
    finishThreads();
    if (m_progress && reported != total && !m_progress(total, total))
        return cancelled();

    PdfPages::Properties properties;
    properties.title = m_title;
    properties.creator = AppIdentity::programName();
    if (const Result<> finished = join.finish(properties); !finished) {
        file.cancelWriting();
        return failure(QStringLiteral("无法写入文件 %1：%2").arg(shown, finished.errorText()));
    }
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
    return total;
}
