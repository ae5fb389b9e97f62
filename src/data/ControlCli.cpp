/*
 * Command-line entry for the control sheet. The list overload of run parses the arguments into
 * Options, writes the usage text on err for a parse error (WrongUsage) or on out for --help
 * (Success), and otherwise passes the options to the Options overload. That overload opens the
 * account set read-only, loads the control rows and engagement values through ControlSheet, and
 * builds a Sheet with ControlReport. It writes the sheet as PDF through SheetPdfWriter, or through
 * the SheetExporter chosen by the file extension. A summary line goes to out and any failure
 * message goes to err.
 */
#include "data/ControlCli.h"

#include "data/ControlReport.h"
#include "data/ControlSheet.h"
#include "data/ControlSummary.h"
#include "data/Database.h"
#include "grid/Sheet.h"
#include "grid/SheetPdfWriter.h"
#include "grid/export/SheetExporter.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The extension is compared without regard to letter case, so "REPORT.PDF" counts. A name with no
// extension has an empty suffix and gives false.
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

// Gives Options, or nullopt with *error set; every nullopt path writes *error, so error must not
// be null. --help or -h anywhere in the list wins over everything else, even a missing command.
std::optional<ControlCli::Options> ControlCli::parse(const QStringList &args, QString *error)
{
    Options o;
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        o.help = true;
        return o;
    }
    // The command name must be the first argument, so the option loop starts at index 1.
    if (args.isEmpty() || args.first() != commandName()) {
        *error = QStringLiteral("缺少命令 control。");
        return std::nullopt;
    }
    bool haveKind = false;
    bool haveOut = false;
    for (int i = 1; i < args.size(); ++i) {
        QString arg = args.at(i);
        QString value;
        bool inlineValue = false;
        // "--out=a.pdf" is split at its first '=' into "--out" and "a.pdf". Later '=' signs stay
        // in the value, so "--out=x=y.txt" gives "x=y.txt".
        if (arg.startsWith(QStringLiteral("--")) && arg.contains(u'=')) {
            value = arg.mid(arg.indexOf(u'=') + 1);
            arg = arg.left(arg.indexOf(u'='));
            inlineValue = true;
        }
        if (arg == QStringLiteral("--kind") || arg == QStringLiteral("--out")) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) {
                    *error = QStringLiteral("选项 %1 缺少取值。").arg(arg);
                    return std::nullopt;
                }
                // In the separate form the next argument is taken as the value whatever it looks
                // like, even "--kind", and i moves past it.
                value = args.at(++i);
            }
            // The repeat check comes before the empty-value check, so a second --kind fails even
            // when it carries the same value.
            bool *seen = arg == QStringLiteral("--kind") ? &haveKind : &haveOut;
            if (*seen) {
                *error = QStringLiteral("选项 %1 只能给出一次。").arg(arg);
                return std::nullopt;
            }
            *seen = true;
            if (value.isEmpty()) {
                *error = QStringLiteral("选项 %1 的取值不能为空。").arg(arg);
                return std::nullopt;
            }
            if (arg == QStringLiteral("--kind")) {
                if (value == QStringLiteral("receivable"))
                    o.kind = LetterKind::Counterparty;
                else if (value == QStringLiteral("bank"))
                    o.kind = LetterKind::Bank;
                else {
                    *error = QStringLiteral("--kind 的取值“%1”无效：应为 receivable 或 bank。").arg(value);
                    return std::nullopt;
                }
            } else {
                o.out = value;
            }
        } else if (arg.startsWith(u'-') && arg.size() > 1) {
            *error = QStringLiteral("未知的选项“%1”。").arg(args.at(i));
            return std::nullopt;
        } else if (o.accountSet.isEmpty()) {
            // A lone "-" is not treated as an option and becomes the account set path.
            o.accountSet = args.at(i);
        } else {
            *error = QStringLiteral("多余的参数“%1”：只能给出一个帐套文件。").arg(args.at(i));
            return std::nullopt;
        }
    }
    if (o.accountSet.isEmpty()) {
        *error = QStringLiteral("缺少帐套文件。");
        return std::nullopt;
    }
    if (!haveKind) {
        *error = QStringLiteral("缺少 --kind（receivable 或 bank）。");
        return std::nullopt;
    }
    if (!haveOut) {
        *error = QStringLiteral("缺少 --out（要写入的文件）。");
        return std::nullopt;
    }
    // An unknown output format is caught here, as a usage error (exit 2), before any file is
    // opened.
    if (!isPdf(o.out) && !SheetExporter::formatForFileName(o.out)) {
        *error = QStringLiteral("无法从文件名“%1”看出输出格式：扩展名应为 .pdf、.xlsx、.html、.htm、.xml 或 .txt。")
                     .arg(o.out);
        return std::nullopt;
    }
    return o;
}

int ControlCli::run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString error;
    const std::optional<Options> options = parse(args, &error);
    if (!options) {
        // The reason, a blank line, then the full usage text.
        err << error << "\n\n" << usage();
        err.flush();
        return WrongUsage;
    }
    if (options->help) {
        out << usage();
        out.flush();
        return Success;
    }
    return run(*options, out, err);
}

// Every failure goes through fail, which writes one line on err and returns Failure. No output
// file is written before the last step.
int ControlCli::run(const Options &o, QTextStream &out, QTextStream &err)
{
    auto fail = [&err](const QString &message) {
        err << message << "\n";
        err.flush();
        return Failure;
    };

    const QFileInfo outInfo(o.out);
    if (outInfo.isDir())
        return fail(QStringLiteral("输出文件“%1”是一个文件夹。").arg(QDir::toNativeSeparators(o.out)));
    // The absolute path is used both for writing and, in native form, for the messages.
    const QString outPath = outInfo.absoluteFilePath();
    // canonicalFilePath is empty for a file that does not exist, hence the exists checks. A new
    // output file can never be the account set.
    if (QFileInfo(o.accountSet).exists() && outInfo.exists()
        && QFileInfo(o.accountSet).canonicalFilePath() == outInfo.canonicalFilePath())
        return fail(QStringLiteral("输出文件“%1”不能是帐套文件本身。").arg(QDir::toNativeSeparators(o.out)));

    DbResult opened;
    const std::shared_ptr<Database> db = Database::open(o.accountSet, &opened, Database::OpenMode::ReadOnly);
    if (!db)
        return fail(opened.errorText);

    QList<ControlRow> rows;
    if (DbResult r = ControlSheet::load(*db, o.kind, &rows); !r)
        return fail(r.errorText);
    // An empty sheet is a failure with a message for each kind, and no file is written.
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

    // The same case-insensitive extension test as in parse, so the branch matches the format parse
    // accepted.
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
