#include "grid/GridExportCommands.h"

#include "base/Dialogs.h"
#include "base/WaitCursor.h"
#include "grid/export/SheetExporter.h"
#include "grid/GridCommands.h"
#include "grid/PageLayout.h"
#include "grid/Sheet.h"
#include "grid/SheetPrinter.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

namespace GridCommands {

namespace {

WaitWindowHook &waitWindow()
{
    static WaitWindowHook hook;
    return hook;
}

// The folder of the last PDF exported in this run, where the next export
// starts; empty until then.
QString &lastPdfFolder()
{
    static QString folder;
    return folder;
}

// The file name offered for a window's PDF: its title, with the characters
// that no file system takes in a name put as "_".
QString pdfBaseName(QString title)
{
    title.remove(QStringLiteral("[*]"));
    static const QRegularExpression unfit(QStringLiteral(R"([\\/:*?"<>|\x00-\x1f])"));
    title.replace(unfit, QStringLiteral("_"));
    title = title.trimmed();
    return title.isEmpty() ? QStringLiteral("未命名") : title;
}

bool confirmReplace(QWidget *parent, const QString &fileName)
{
    return Dialogs::show(parent,
                         QStringLiteral("“") + QDir::toNativeSeparators(fileName) + QStringLiteral("”已经存在。\n要替换它吗?"),
                         Dialogs::Icon::Warning, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}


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

QString exportFileName(const QString &typed, int index)
{
    // The extension of each entry, in the order of ExportFormat, and the
    // other spellings that name the same format.
    static const QStringList own{QStringLiteral("xlsx"), QStringLiteral("html"), QStringLiteral("xml"),
                                 QStringLiteral("txt")};
    static const QStringList known{QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("html"),
                                   QStringLiteral("htm"), QStringLiteral("xml"), QStringLiteral("txt")};
    if (index < 0 || index >= own.size())
        return typed;
    const QString wanted = own.at(index);
    const QFileInfo info(typed);
    const QString suffix = info.fileName().contains(u'.') ? info.suffix().toLower() : QString();
    if (suffix == wanted || (index == int(ExportFormat::Html) && suffix == QLatin1String("htm")))
        return typed;
    if (!suffix.isEmpty() && known.contains(suffix))
        return typed.left(typed.size() - suffix.size()) + wanted;
    if (typed.endsWith(u'.'))
        return typed + wanted;
    return typed + u'.' + wanted;
}

void SaveAs(Sheet &sheet, QWidget *parent)
{
    const QStringList entries = saveAsFilterEntries();
    QString selected = entries.first();
    Dialogs::FileRequest request;
    request.title = QStringLiteral("另存/导出");
    request.filter = entries.join(QStringLiteral(";;"));
    request.defaultSuffix = QStringLiteral("xlsx");
    request.suffixFollowsFilter = true;
    request.confirmOverwrite = true;
    request.selectedFilter = &selected;
    const QString typed = Dialogs::instance().saveFile(parent, request);
    if (typed.isEmpty())
        return; // cancelled: nothing written, nothing shown

    // The format follows the entry left selected, and so does the extension.
    const qsizetype index = entries.indexOf(selected);
    if (index < 0)
        return;
    const QString fileName = exportFileName(typed, int(index));
    // The dialog asked about replacing the name as typed; a file under the
    // name it became is not replaced without a question either.
    if (fileName != typed && QFileInfo::exists(fileName) && !confirmReplace(parent, fileName))
        return;
    const auto exporter = SheetExporter::create(ExportFormat(index));
    Result<> written;
    {
        WaitCursor wait;
        written = exporter->write(sheet, fileName);
    }
    if (!written) {
        Dialogs::show(parent, written.errorText(), Dialogs::Icon::Error);
        return;
    }
    if (waitWindow())
        waitWindow()(QStringLiteral("成功保存文件到") + QDir::toNativeSeparators(fileName) + u'.', 3000);
}

bool ExportPdf(Sheet &sheet, QWidget *parent, const QString &title)
{
    // The pages are those of the preview: the sheet's own settings on the
    // paper it prints on.
    const SheetPrintSettings settings = sheet.printSettings();
    const QPageSize paper = SheetPrinter::paperFor(settings);
    if (PageLayout(sheet, settings, paper).isEmpty()) {
        Dialogs::show(parent, QStringLiteral("工作表中没有可打印的内容。"), Dialogs::Icon::Information);
        return false;
    }

    const QString name = pdfBaseName(title.isEmpty() && parent ? parent->windowTitle() : title);
    const QString offered = name + QStringLiteral(".pdf");
    Dialogs::FileRequest request;
    request.title = QStringLiteral("导出PDF");
    request.filter = QStringLiteral("PDF文件 (*.pdf)");
    request.defaultSuffix = QStringLiteral("pdf");
    request.directory = lastPdfFolder().isEmpty() ? offered : QDir(lastPdfFolder()).filePath(offered);
    request.confirmOverwrite = true;
    const QString typed = Dialogs::instance().saveFile(parent, request);
    if (typed.isEmpty())
        return false; // cancelled: nothing written, nothing shown

    // A PDF file carries its extension, or a double click will not open it.
    QString fileName = typed;
    if (!QFileInfo(typed).fileName().endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        fileName += typed.endsWith(u'.') ? QStringLiteral("pdf") : QStringLiteral(".pdf");
    if (fileName != typed && QFileInfo::exists(fileName) && !confirmReplace(parent, fileName))
        return false;

    const Result<int> written = [&] {
        const WaitCursor wait;
        return SheetPrinter::writePdf(sheet, settings, paper, 1, 0, fileName, name, parent);
    }();
    if (!written) {
        if (written.errorCode() != Failure::Cancelled)
            Dialogs::show(parent, written.errorText(), Dialogs::Icon::Error);
        return false;
    }
    lastPdfFolder() = QFileInfo(fileName).absolutePath();
    if (waitWindow())
        waitWindow()(QStringLiteral("成功保存文件到") + QDir::toNativeSeparators(fileName) + u'.', 3000);
    return true;
}

} // namespace GridCommands
