#include "grid/GridCommands.h"
#include "grid/GridExportCommands.h"

#include "grid/export/SheetExporter.h"
#include "shell/Dialogs.h"

#include <QDir>
#include <QGuiApplication>
#include <QStringList>

namespace GridCommands {

namespace {

WaitWindowHook &waitWindow()
{
    static WaitWindowHook hook;
    return hook;
}

// The hourglass while a large sheet is written.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

void setWaitWindowHook(WaitWindowHook hook)
{
    waitWindow() = std::move(hook);
}

QStringList saveAsFilterEntries()
{
    // The Excel entry writes an Office Open XML workbook, so it offers .xlsx:
    // Excel warns about a file whose contents do not match its extension.
    return {QStringLiteral("Excel文件 (*.xlsx)"), QStringLiteral("HTML网页 (*.html)"),
            QStringLiteral("XML超文本 (*.xml)"), QStringLiteral("文本文件 (*.txt)")};
}

void SaveAs(Sheet &sheet, QWidget *parent)
{
    const QStringList entries = saveAsFilterEntries();
    QString selected = entries.first();
    Dialogs::FileRequest request;
    request.title = QStringLiteral("另存/导出");
    request.filter = entries.join(QStringLiteral(";;"));
    request.defaultSuffix = QStringLiteral("xlsx");
    request.confirmOverwrite = true;
    request.selectedFilter = &selected;
    const QString fileName = Dialogs::instance().saveFile(parent, request);
    if (fileName.isEmpty())
        return; // cancelled: nothing written, nothing shown

    // The format follows the entry left selected, not the extension typed.
    const qsizetype index = entries.indexOf(selected);
    if (index < 0)
        return;
    const auto exporter = SheetExporter::create(ExportFormat(index));
    QString error;
    bool written;
    {
        WaitCursor wait;
        written = exporter->write(sheet, fileName, &error);
    }
    if (!written) {
        Dialogs::show(parent, error, Dialogs::Icon::Error);
        return;
    }
    if (waitWindow())
        waitWindow()(QStringLiteral("成功保存文件到") + QDir::toNativeSeparators(fileName) + u'.', 3000);
}

} // namespace GridCommands
