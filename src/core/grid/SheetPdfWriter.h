#pragma once

#include "base/Result.h"
#include "grid/SheetSettings.h"

#include <QPageSize>
#include <QString>

#include <QByteArray>

#include <functional>
#include <optional>
#include <vector>

class PageLayout;
class Sheet;
class SheetRenderer;

// Writes the printed pages of a sheet into a PDF file. The file is written
// beside its target and renamed into place at the end, so a failure or a
// cancel leaves an existing file as it was. Failures come back as a text in
// the program's own words; nothing here shows a dialog.
//
// A long document is drawn in batches of pages on several threads (Qt's
// engine draws one page at a time on one), and the batches joined into the
// file in order as they are done; the file is the same document either way.
//
//     const Result<int> pages = SheetPdfWriter(sheet).write(path);
//     if (!pages)
//         Dialogs::show(parent, pages.errorText(), Dialogs::Icon::Error);
class SheetPdfWriter
{
public:
    // Called after each page with the pages done and the pages to write;
    // returning false cancels the file.
    using Progress = std::function<bool(int done, int total)>;

    explicit SheetPdfWriter(const Sheet &sheet);

    // Paper other than the one the print settings name (A4 unless they name
    // an envelope); the orientation is the settings'.
    void setPaper(const QPageSize &paper) { m_paper = paper; }
    // Print settings other than the sheet's own (say, the orientation chosen in
    // the print dialog).
    void setPrintSettings(const SheetPrintSettings &settings) { m_settings = settings; }
    // Pages from..to, counted from 1 (0 = from the first / to the last).
    void setPageRange(int from, int to)
    {
        m_from = from;
        m_to = to;
    }
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    void setTitle(const QString &title) { m_title = title; }

    // Writes the file: the number of pages written, or why not (a cancel by
    // the progress callback fails with Failure::Cancelled). The progress is
    // called on the calling thread.
    Result<int> write(const QString &fileName);

    // Called after each page drawn; returning false stops the drawing.
    using PageDone = std::function<bool()>;
    // The pages (indexes of layout) drawn as one PDF document in memory, on
    // any thread with a renderer of its own; empty when afterPage stopped it.
    static Result<QByteArray> drawPages(const PageLayout &layout, SheetRenderer &renderer,
                                        const std::vector<int> &pages, const PageDone &afterPage = {});

private:
    const Sheet &m_sheet;
    QPageSize m_paper; // invalid: the settings' paper
    std::optional<SheetPrintSettings> m_settings;
    int m_from = 0;
    int m_to = 0;
    Progress m_progress;
    QString m_title;
};
