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

std::optional<ControlCli::Options> ControlCli::parse(const QStringList &args, QString *error)
{
    Options o;
    if (CliArguments::asksForHelp(args)) {
        o.help = true;
        return o;
    }
    if (args.isEmpty() || args.first() != commandName()) {
        *error = QStringLiteral("缺少命令 control。");
        return std::nullopt;
    }
    const std::optional<CliArguments> a =
        CliArguments::parse(args, {QStringLiteral("--kind"), QStringLiteral("--out")}, error);
    if (!a)
        return std::nullopt;
    o.accountSet = a->accountSet;
    o.kind = a->kind;
    o.out = a->options.value(QStringLiteral("--out"));
    if (!isPdf(o.out) && !SheetExporter::formatForFileName(o.out)) {
        *error = QStringLiteral("无法从文件名“%1”看出输出格式：扩展名应为 .pdf、.xlsx、.html、.htm、.xml 或 .txt。")
                     .arg(o.out);
        return std::nullopt;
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

    DbResult opened;
    const std::shared_ptr<Database> db = Database::open(o.accountSet, &opened, Database::OpenMode::ReadOnly);
    if (!db)
        return fail(opened.errorText);

    QList<ControlRow> rows;
    if (DbResult r = ControlSheet::load(*db, o.kind, &rows); !r)
        return fail(r.errorText);
    if (rows.isEmpty())
        return fail(o.kind == LetterKind::Bank
                        ? QStringLiteral("回函情况表是空的：帐套中没有要发询证函的银行，也没有保留的回函记录。")
                        : QStringLiteral("回函情况表是空的：帐套中没有选中的往来余额，也没有保留的回函记录。"));
    ControlSheet::Engagement engagement;
    if (DbResult r = ControlSheet::loadEngagement(*db, &engagement); !r)
        return fail(r.errorText);

    Sheet sheet;
    ControlReport::build(sheet, o.kind, rows, engagement);
    const QString title = ControlSheet::title(o.kind);
    const QString shown = QDir::toNativeSeparators(outPath);
    const ControlSummary summary = ControlSummary::of(rows);

    if (isPdf(outPath)) {
        SheetPdfWriter writer(sheet);
        writer.setPaper(QPageSize(QPageSize::A3));
        writer.setTitle(title);
        if (!writer.write(outPath))
            return fail(writer.errorString());
        out << QStringLiteral("已生成%1（发函 %2 封，回函 %3 封），共 %4 页：%5\n")
                   .arg(title)
                   .arg(summary.letters)
                   .arg(summary.replies)
                   .arg(writer.pagesWritten())
                   .arg(shown);
    } else {
        const std::unique_ptr<SheetExporter> exporter =
            SheetExporter::create(*SheetExporter::formatForFileName(outPath));
        QString error;
        if (!exporter || !exporter->write(sheet, outPath, &error))
            return fail(error.isEmpty() ? QStringLiteral("无法写入文件 %1。").arg(shown) : error);
        out << QStringLiteral("已导出%1（发函 %2 封，回函 %3 封）：%4\n")
                   .arg(title)
                   .arg(summary.letters)
                   .arg(summary.replies)
                   .arg(shown);
    }
    out.flush();
    return Success;
}
