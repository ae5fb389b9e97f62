#include "cli/LettersCli.h"

#include "cli/CliArguments.h"
#include "cli/SheetOutput.h"
#include "data/Database.h"
#include "grid/Sheet.h"
#include "letters/EnvelopeRun.h"
#include "letters/LetterRun.h"
#include "letters/LetterTemplates.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

QString kindName(LetterKind kind)
{
    return kind == LetterKind::Bank ? QStringLiteral("bank") : QStringLiteral("receivable");
}

QString nothingToDo(const LettersCli::Options &o)
{
    const QString what = o.command == LettersCli::Command::Letters ? QStringLiteral("询证函") : QStringLiteral("信封");
    if (o.kind == LetterKind::Bank)
        return QStringLiteral("没有要生成的%1：帐套中没有同时登记了存款和借款（且有帐号）的银行。").arg(what);
    return QStringLiteral("没有要生成的%1：帐套中没有选中的往来余额。").arg(what);
}

} // namespace

QString LettersCli::usage()
{
    return QStringLiteral(
        "用法：\n"
        "  tavohz-cli letters   ACCOUNT.cfz --kind receivable|bank --out FILE [--template FILE.ss6]\n"
        "  tavohz-cli envelopes ACCOUNT.cfz --kind receivable|bank --out FILE [--template FILE.ss6]\n"
        "\n"
        "  letters      生成询证函，与“信件内容”相同\n"
        "  envelopes    生成信封，与“信封内容”相同\n"
        "  ACCOUNT.cfz  帐套文件，只读打开\n"
        "  --kind       receivable：往来函证；bank：银行函证\n"
        "  --out        要写入的文件：.pdf（打印页面）、.xlsx、.html、.xml 或 .txt\n"
        "  --template   使用的模版文件；缺省时使用程序目录中的模版\n"
        "  --help       显示本说明\n"
        "\n"
        "回函情况表见 tavohz-cli control --help，发函前检查见 tavohz-cli check --help，\n"
        "导入明细表见 tavohz-cli import --help，结转下年帐套见 tavohz-cli carry-forward --help。\n"
        "\n"
        "退出码：0 成功；1 出错（信息见标准错误输出，不留下输出文件）；2 用法错误。\n");
}

Result<LettersCli::Options> LettersCli::parse(const QStringList &args)
{
    Options o;
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        o.help = true;
        return o;
    }
    if (args.isEmpty()) {
        return ::Failure{QStringLiteral("缺少命令（letters 或 envelopes）。")};
    }
    const QString command = args.first();
    if (command == QStringLiteral("letters"))
        o.command = Command::Letters;
    else if (command == QStringLiteral("envelopes"))
        o.command = Command::Envelopes;
    else {
        return ::Failure{QStringLiteral("未知的命令“%1”：应为 letters 或 envelopes。").arg(command)};
    }

    const Result<CliArguments> a =
        CliArguments::parse(args, {QStringLiteral("--kind"), QStringLiteral("--out"), QStringLiteral("--template")});
    if (!a)
        return a.error();
    o.accountSet = a->accountSet;
    o.kind = a->kind;
    o.out = a->options.value(QStringLiteral("--out"));
    o.templatePath = a->options.value(QStringLiteral("--template"));
    return o;
}

int LettersCli::run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    return runCommandLine<LettersCli>(args, out, err);
}

int LettersCli::run(const Options &o, QTextStream &out, QTextStream &err)
{
    auto fail = [&err](const QString &message) {
        err << message << "\n";
        err.flush();
        return Failure;
    };

    // The output must not be the account set or the template itself.
    if (const QString problem = CliArguments::outputProblem(o.out, {o.accountSet, o.templatePath}); !problem.isEmpty())
        return fail(problem);
    const QString outPath = QFileInfo(o.out).absoluteFilePath();

    if (!SheetOutput::isSupported(o.out)) {
        err << QStringLiteral("--out 的扩展名须为 %1。").arg(SheetOutput::supportedText()) << "\n\n" << usage();
        err.flush();
        return WrongUsage;
    }

    const Result<std::shared_ptr<Database>> opened = Database::open(o.accountSet, Database::OpenMode::ReadOnly);
    if (!opened)
        return fail(opened.errorText());
    const std::shared_ptr<Database> db = *opened;

    const bool letters = o.command == Command::Letters;
    const QString templatePath = !o.templatePath.isEmpty() ? o.templatePath
                                 : letters                 ? LetterTemplates::letterTemplatePath(o.kind)
                                                           : LetterTemplates::envelopeOpenPath();
    // The letter windows also apply the grids' shared defaults after loading
    // (margins of 0.3 inch, colours); that routine lives with the grid view,
    // and our templates carry those margins themselves, so the tool goes
    // without it and prints a template's margins as they are.
    Sheet sheet;
    const LetterTemplates::LoadedTemplate loaded = LetterTemplates::loadTemplate(sheet, templatePath);
    if (!loaded.read.ok())
        return fail(QStringLiteral("无法读取模版“%1”：%2").arg(QDir::toNativeSeparators(templatePath), loaded.read.errorText()));

    const RunResult r = letters ? LetterRun::Generate1(o.kind, sheet, loaded.rows, *db)
                                : EnvelopeRun::Generate2(o.kind, sheet, loaded.rows, *db,
                                                         EnvelopeRun::printedPageLength);
    if (!r)
        return fail(r.errorText());
    if (*r == 0)
        return fail(nothingToDo(o));

    const QString title = (letters ? QStringLiteral("询证函") : QStringLiteral("信封")) + u'（'
                          + (o.kind == LetterKind::Bank ? QStringLiteral("银行") : QStringLiteral("往来")) + u'）';
    const Result<int> pages = SheetOutput::write(sheet, outPath, title);
    if (!pages)
        return fail(pages.errorText());

    const QString pagesText = *pages > 0 ? QStringLiteral("，共 %1 页").arg(*pages) : QString();
    out << QStringLiteral("已生成 %1 %2%3（%4）%5：%6\n")
               .arg(*r)
               .arg(letters ? QStringLiteral("封") : QStringLiteral("个"))
               .arg(letters ? QStringLiteral("询证函") : QStringLiteral("信封"))
               .arg(kindName(o.kind))
               .arg(pagesText)
               .arg(QDir::toNativeSeparators(outPath));
    out.flush();
    return Success;
}
