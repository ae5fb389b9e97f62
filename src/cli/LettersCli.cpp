#include "cli/LettersCli.h"

#include "cli/CliArguments.h"
#include "cli/SheetOutput.h"
#include "data/AccountSetLock.h"
#include "data/Database.h"
#include "grid/Sheet.h"
#include "letters/EnvelopeRun.h"
#include "letters/LetterRun.h"
#include "letters/LetterSplit.h"
#include "letters/MergeMaps.h"
#include "letters/LetterTemplates.h"
#include "replies/AccountSetSchema.h"
#include "replies/ControlSheet.h"
#include "replies/SecondRequest.h"
#include "replies/SecondRequestLetters.h"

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

// Records the second sending of the letters in the reply table; the line
// that says so.
Result<QString> recordSecond(const std::shared_ptr<Database> &db, const LettersCli::Options &o,
                             const QList<ControlRow> &letters)
{
    const Result<int> written =
        SecondRequest::record(db, o.kind, SecondRequest::keysOf(letters), {o.recordDate, o.sendMethod});
    if (!written)
        return Failure{QStringLiteral("询证函已写出，但第二次发函未能记入回函情况表：%1").arg(written.errorText())};
    return QStringLiteral("已在回函情况表中记录第二次发函 %1 封（%2%3）。\n")
        .arg(*written)
        .arg(o.recordDate.toString(QStringLiteral("yyyy-MM-dd")))
        .arg(o.sendMethod.isEmpty() ? QString() : QStringLiteral("，") + o.sendMethod);
}

} // namespace

QString LettersCli::usage()
{
    return QStringLiteral(
        "用法：\n"
        "  tavohz-cli letters   ACCOUNT.cfz --kind receivable|bank --out FILE [--template FILE.ss6]\n"
        "  tavohz-cli letters   ACCOUNT.cfz --kind receivable|bank --split-to FOLDER [--with-envelopes]\n"
        "                       [--template FILE.ss6]\n"
        "  tavohz-cli letters   ACCOUNT.cfz --kind receivable|bank (--out FILE | --split-to FOLDER)\n"
        "                       --second-requests [--record YYYY-MM-DD [--send-method 方式]]\n"
        "  tavohz-cli envelopes ACCOUNT.cfz --kind receivable|bank --out FILE [--template FILE.ss6]\n"
        "\n"
        "  letters      生成询证函，与“信件内容”相同\n"
        "  envelopes    生成信封，与“信封内容”相同\n"
        "  ACCOUNT.cfz  帐套文件，只读打开\n"
        "  --kind       receivable：往来函证；bank：银行函证\n"
        "  --out        要写入的文件：.pdf（打印页面）、.xlsx、.html、.xml 或 .txt\n"
        "  --split-to   （仅 letters）每封询证函写成一个PDF文件，放入此文件夹（没有时建立），\n"
        "               文件名为“编号_收函单位.pdf”，并写出清单“清单.csv”；与 --out 二者选一\n"
        "  --with-envelopes  （与 --split-to 同用）每封询证函的信封另写一个文件“编号_收函单位_信封.pdf”\n"
        "  --template   使用的模版文件；缺省时使用程序目录中的模版\n"
        "  --second-requests  （仅 letters）第二次询证：只为已发函（回函情况表有发函日期）而未回函的\n"
        "               询证函生成，编号不变，信首注明“第二次询证函”和第一次发函日期\n"
        "  --record     （与 --second-requests 同用）输出写成后，把第二次发函日期记入回函情况表\n"
        "               （帐套以读写方式打开）\n"
        "  --send-method  （与 --record 同用）第二次发函方式，如“快递”、“电子函证”\n"
        "  --help       显示本说明\n"
        "\n"
        "回函情况表见 tavohz-cli control --help，发函前检查见 tavohz-cli check --help，\n"
        "导入明细表见 tavohz-cli import --help，结转下年帐套见 tavohz-cli carry-forward --help。\n"
        "\n"
        "退出码：0 成功；1 出错（信息见标准错误输出，不留下输出文件；--split-to 时已写出的\n"
        "询证函完整保留，不写清单）；2 用法错误。\n");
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

    // The one option without a value.
    QStringList rest = args;
    const QString withEnvelopes = QStringLiteral("--with-envelopes");
    const QString secondRequests = QStringLiteral("--second-requests");
    for (const QString &flag : {withEnvelopes, secondRequests})
        if (rest.count(flag) > 1)
            return ::Failure{QStringLiteral("选项 %1 只能给出一次。").arg(flag)};
    o.withEnvelopes = rest.removeAll(withEnvelopes) == 1;
    o.secondRequests = rest.removeAll(secondRequests) == 1;
    const Result<CliArguments> a = CliArguments::parse(
        rest,
        {QStringLiteral("--kind"), QStringLiteral("--out"), QStringLiteral("--split-to"), QStringLiteral("--template"),
         QStringLiteral("--record"), QStringLiteral("--send-method")},
        {QStringLiteral("--kind")});
    if (!a)
        return a.error();
    o.accountSet = a->accountSet;
    o.kind = a->kind;
    o.out = a->options.value(QStringLiteral("--out"));
    o.splitTo = a->options.value(QStringLiteral("--split-to"));
    if (!o.splitTo.isEmpty() && o.command != Command::Letters)
        return ::Failure{QStringLiteral("--split-to 只用于 letters。")};
    if (o.withEnvelopes && o.splitTo.isEmpty())
        return ::Failure{QStringLiteral("--with-envelopes 只能与 --split-to 同用。")};
    if (o.out.isEmpty() == o.splitTo.isEmpty()) {
        return ::Failure{o.out.isEmpty() ? QStringLiteral("缺少 --out（要写入的文件）或 --split-to（文件夹）。")
                                         : QStringLiteral("--out 与 --split-to 只能给出其中一个。")};
    }
    o.templatePath = a->options.value(QStringLiteral("--template"));
    if (o.secondRequests && o.command != Command::Letters)
        return ::Failure{QStringLiteral("--second-requests 只用于 letters。")};
    const QString record = a->options.value(QStringLiteral("--record"));
    o.sendMethod = a->options.value(QStringLiteral("--send-method")).trimmed();
    if (!record.isEmpty() && !o.secondRequests)
        return ::Failure{QStringLiteral("--record 只能与 --second-requests 同用。")};
    if (!o.sendMethod.isEmpty() && record.isEmpty())
        return ::Failure{QStringLiteral("--send-method 只能与 --record 同用。")};
    if (!record.isEmpty()) {
        o.recordDate = QDate::fromString(record.trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (!o.recordDate.isValid())
            return ::Failure{QStringLiteral("--record 的日期“%1”不是 YYYY-MM-DD 形式的日期。").arg(record)};
    }
    if (o.sendMethod.size() > 20)
        return ::Failure{QStringLiteral("--send-method 最多 20 个字。")};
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

    const bool splitting = !o.splitTo.isEmpty();
    // The output must not be the account set or the template itself.
    if (!splitting) {
        if (const QString problem = CliArguments::outputProblem(o.out, {o.accountSet, o.templatePath});
            !problem.isEmpty())
            return fail(problem);
    }
    const QString outPath = QFileInfo(splitting ? o.splitTo : o.out).absoluteFilePath();

    if (!splitting && !SheetOutput::isSupported(o.out)) {
        err << QStringLiteral("--out 的扩展名须为 %1。").arg(SheetOutput::supportedText()) << "\n\n" << usage();
        err.flush();
        return WrongUsage;
    }

    // Recording the second sending writes to the account set: under its
    // lock, so never beside the open program.
    const bool recording = o.recordDate.isValid();
    AccountSetLock lock;
    if (recording) {
        if (Result<> held = lock.acquire(o.accountSet); !held)
            return fail(held.errorText());
    }
    const Result<std::shared_ptr<Database>> opened =
        Database::open(o.accountSet, recording ? Database::OpenMode::ReadWrite : Database::OpenMode::ReadOnly);
    if (!opened)
        return fail(opened.errorText());
    const std::shared_ptr<Database> db = *opened;
    QList<ControlRow> secondLetters;
    if (o.secondRequests) {
        const Result<QList<ControlRow>> rows = ControlSheet::load(*db, o.kind);
        if (!rows)
            return fail(rows.errorText());
        secondLetters = SecondRequest::choose(*rows).letters;
        if (secondLetters.isEmpty())
            return fail(QStringLiteral("没有要第二次询证的询证函：回函情况表中没有已发函（有发函日期）而未回函的询证函。"));
    }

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

    MergeMaps maps;
    std::vector<LetterRun::Letter> made;
    int templateRows = loaded.rows;
    const RunResult r =
        o.secondRequests ? SecondRequestLetters::generate(o.kind, sheet, templateRows, *db, secondLetters, maps, made)
        : letters        ? LetterRun::Generate1(o.kind, sheet, loaded.rows, *db, maps, made)
                         : EnvelopeRun::Generate2(o.kind, sheet, loaded.rows, *db, EnvelopeRun::printedPageLength);
    if (!r)
        return fail(r.errorText());
    if (*r == 0)
        return fail(nothingToDo(o));

    const QString what = o.secondRequests ? SecondRequestLetters::mark()
                         : letters        ? QStringLiteral("询证函")
                                          : QStringLiteral("信封");
    QString report;
    if (splitting) {
        const LetterSplit::Engagement engagement{maps.engagement().value(QStringLiteral("截止日期")),
                                                 maps.engagement().value(QStringLiteral("事务所名称"))};
        const LetterSplit::Source lettersMade{&sheet, templateRows, made};
        Sheet envelopeSheet;
        LetterSplit::Source envelopesMade{&envelopeSheet, 0, {}};
        if (o.withEnvelopes) {
            const QString envelopePath = LetterTemplates::envelopeOpenPath();
            const LetterTemplates::LoadedTemplate envelope = LetterTemplates::loadTemplate(envelopeSheet, envelopePath);
            if (!envelope.read.ok())
                return fail(QStringLiteral("无法读取模版“%1”：%2")
                                .arg(QDir::toNativeSeparators(envelopePath), envelope.read.errorText()));
            envelopesMade.templateRows = envelope.rows;
            MergeMaps envelopeMaps;
            const RunResult e = EnvelopeRun::Generate2(
                o.kind, envelopeSheet, envelope.rows, *db, envelopeMaps,
                [rows = envelope.rows](const Sheet &) { return LetterSplit::onePerPage(rows); }, envelopesMade.made);
            if (!e)
                return fail(e.errorText());
        }
        const Result<LetterSplit::Written> written = LetterSplit::write(
            lettersMade, engagement, outPath, o.withEnvelopes ? &envelopesMade : nullptr);
        if (!written)
            return fail(written.errorText());
        report = QStringLiteral("已写出 %1 个PDF文件（每封%6一个%2，%3）到：%4\n清单：%5\n")
                     .arg(written->files.size())
                     .arg(o.withEnvelopes ? QStringLiteral("，信封另写") : QString())
                     .arg(kindName(o.kind))
                     .arg(QDir::toNativeSeparators(outPath))
                     .arg(QDir::toNativeSeparators(written->manifest))
                     .arg(what);
    } else {
        const QString title =
            what + u'（' + (o.kind == LetterKind::Bank ? QStringLiteral("银行") : QStringLiteral("往来")) + u'）';
        const Result<int> pages = SheetOutput::write(sheet, outPath, title);
        if (!pages)
            return fail(pages.errorText());
        const QString pagesText = *pages > 0 ? QStringLiteral("，共 %1 页").arg(*pages) : QString();
        report = QStringLiteral("已生成 %1 %2%3（%4）%5：%6\n")
                     .arg(*r)
                     .arg(letters ? QStringLiteral("封") : QStringLiteral("个"))
                     .arg(what)
                     .arg(kindName(o.kind))
                     .arg(pagesText)
                     .arg(QDir::toNativeSeparators(outPath));
    }

    // The second sending is recorded once its letters are written, not before.
    if (recording) {
        const Result<QString> recorded = recordSecond(*opened, o, secondLetters);
        if (!recorded)
            return fail(recorded.errorText());
        report.prepend(*recorded);
    }
    out << report;
    out.flush();
    return Success;
}
