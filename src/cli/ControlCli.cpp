#include "cli/ControlCli.h"

#include "cli/CliArguments.h"
#include "data/Database.h"
#include "grid/export/SheetExporter.h"
#include "grid/Sheet.h"
#include "grid/SheetPdfWriter.h"
#include "replies/ControlReport.h"
#include "replies/ControlSheet.h"
#include "replies/ControlSummary.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

bool isPdf(const QString &path)
{
    return QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString ControlCli::usage()
{
    return QStringLiteral(
        "用法：\n"
        "  tavohz-cli control ACCOUNT.cfz --kind receivable|bank --out FILE\n"
        "\n"
        "  control      生成回函情况表（函证控制表），与“往来函证回函情况表”“银行回函情况表”相同\n"
        "  ACCOUNT.cfz  帐套文件，只读打开\n"
        "  --kind       receivable：往来函证；bank：银行函证\n"
        "  --out        要写入的文件，格式由扩展名决定：.pdf（A3 横向）、.xlsx、.html、.htm、.xml、.txt\n"
        "  --help       显示本说明\n"
        "\n"
        "退出码：0 成功；1 出错（信息见标准错误输出，不留下输出文件）；2 用法错误。\n");
}

Result<ControlCli::Options> ControlCli::parse(const QStringList &args)
{
    Options o;
    if (CliArguments::asksForHelp(args)) {
        o.help = true;
        return o;
    }
    if (args.isEmpty() || args.first() != commandName()) {
        return ::Failure{QStringLiteral("缺少命令 control。")};
    }
    const Result<CliArguments> a = CliArguments::parse(args, {QStringLiteral("--kind"), QStringLiteral("--out")});
    if (!a)
        return a.error();
    o.accountSet = a->accountSet;
    o.kind = a->kind;
    o.out = a->options.value(QStringLiteral("--out"));
    if (!isPdf(o.out) && !SheetExporter::formatForFileName(o.out)) {
        return ::Failure{QStringLiteral("无法从文件名“%1”看出输出格式：扩展名应为 .pdf、.xlsx、.html、.htm、.xml 或 .txt。")
                     .arg(o.out)};
    }
    return o;
}

int ControlCli::run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    return runCommandLine<ControlCli>(args, out, err);
}

int ControlCli::run(const Options &o, QTextStream &out, QTextStream &err)
{
    auto fail = [&err](const QString &message) {
        err << message << "\n";
        err.flush();
        return Failure;
    };

    if (const QString problem = CliArguments::outputProblem(o.out, {o.accountSet}); !problem.isEmpty())
        return fail(problem);
    const QString outPath = QFileInfo(o.out).absoluteFilePath();

    const Result<std::shared_ptr<Database>> opened = Database::open(o.accountSet, Database::OpenMode::ReadOnly);
    if (!opened)
        return fail(opened.errorText());
    const std::shared_ptr<Database> db = *opened;

    const Result<QList<ControlRow>> loaded = ControlSheet::load(*db, o.kind);
    if (!loaded)
        return fail(loaded.errorText());
    const QList<ControlRow> &rows = *loaded;
    if (rows.isEmpty())
        return fail(o.kind == LetterKind::Bank
                        ? QStringLiteral("回函情况表是空的：帐套中没有要发询证函的银行，也没有保留的回函记录。")
                        : QStringLiteral("回函情况表是空的：帐套中没有选中的往来余额，也没有保留的回函记录。"));
    const Result<ControlSheet::Engagement> engagement = ControlSheet::loadEngagement(*db);
    if (!engagement)
        return fail(engagement.errorText());

    Sheet sheet;
    ControlReport::build(sheet, o.kind, rows, *engagement);
    const QString title = ControlSheet::title(o.kind);
    const QString shown = QDir::toNativeSeparators(outPath);
    const ControlSummary summary = ControlSummary::of(rows);

    if (isPdf(outPath)) {
        SheetPdfWriter writer(sheet);
        writer.setPaper(QPageSize(QPageSize::A3));
        writer.setTitle(title);
        const Result<int> pages = writer.write(outPath);
        if (!pages)
            return fail(pages.errorText());
        out << QStringLiteral("已生成%1（发函 %2 封，回函 %3 封），共 %4 页：%5\n")
                   .arg(title)
                   .arg(summary.letters)
                   .arg(summary.replies)
                   .arg(*pages)
                   .arg(shown);
    } else {
        const std::unique_ptr<SheetExporter> exporter =
            SheetExporter::create(*SheetExporter::formatForFileName(outPath));
        if (const Result<> written = exporter->write(sheet, outPath); !written)
            return fail(written.errorText());
        out << QStringLiteral("已导出%1（发函 %2 封，回函 %3 封）：%4\n")
                   .arg(title)
                   .arg(summary.letters)
                   .arg(summary.replies)
                   .arg(shown);
    }
    out.flush();
    return Success;
}
