#include "cli/ImportCli.h"

#include "cli/CliArguments.h"
#include "data/AccountSetLock.h"
#include "data/Database.h"
#include "import/LedgerHeader.h"
#include "import/LedgerImporter.h"
#include "import/LedgerMappingStore.h"
#include "import/LedgerReader.h"
#include "replies/AccountSetSchema.h"

#include <QDir>
#include <QTextStream>

#include <algorithm>

QString ImportCli::usage()
{
    return QStringLiteral(
        "用法：\n"
        "  tavohz-cli import ACCOUNT.cfz --kind receivable|deposits|loans FILE\n"
        "             [--sheet N] [--header-row N] [--map FIELD=COLUMN,...] [--dry-run]\n"
        "\n"
        "  import        把客户的明细表（.xlsx、.xls、.csv、.txt）导入帐套，与“导入”窗口相同\n"
        "  ACCOUNT.cfz   帐套文件\n"
        "  --kind        receivable：往来余额；deposits：银行存款；loans：银行借款\n"
        "  FILE          明细表文件\n"
        "  --sheet       第几个工作表，从 1 起；缺省为以导入内容命名的工作表（如“银行存款”），\n"
        "                否则为第一个表头能认出的工作表\n"
        "  --header-row  表头在第几行，从 1 起；缺省沿用上次导入的，或按表头文字推测\n"
        "  --map         字段对应的列，例如 name=B,receivable=E 或 名称=客户名称；\n"
        "                列可写列字母、列号（从 1 起）或表头文字，写 - 表示不导入该字段；\n"
        "                表头有多列可选（如两列期末余额）时必须用它指定\n"
        "  --dry-run     试导入：报告会做什么，帐套不改动\n"
        "  --help        显示本说明\n"
        "\n"
        "字段：\n"
        "  receivable  name 名称, address 地址, zip 邮编, contact 联系人, receivable 应收, payable 应付,\n"
        "              balance 余额, direction 借贷方向, currency 币种, note 备注\n"
        "  deposits    bank 银行名称, accountName 户名, account 账号, currency 币种, amount 余额, rate 利率,\n"
        "              accountType 账户类型, term 存期, pooled 资金池, restriction 受限情况, note 备注\n"
        "  loans       bank 银行名称, account 账号, currency 币种, amount 余额, start 借款日, end 到期日,\n"
        "              rate 利率, interest 未付利息, condition 借款条件, collateral 抵押担保, note 备注\n"
        "  （存款和借款也可导入银行的 address 地址、zip 邮编、contact 联系人）\n"
        "\n"
        "名称先按原样、再按全角半角、空格和括号统一后与帐套中的往来户（银行）对照：对上的更新地址和余额，"
        "对不上的新增；帐套中已有的不会删除。全部在一个事务中完成，出错时帐套不变。\n"
        "\n"
        "余额取自期末余额列，不取期初余额和本期发生额；有“余额”和“方向”两列时按方向分到应收、应付。"
        "负数记在另一方：应收（借方）为负即应付，应付（贷方）为负即应收。合计、小计行和上级科目行不导入；"
        "同一往来户（同一账户）的多行金额相加。表中有合计行时，报告核对导入合计与表内合计。\n"
        "\n"
        "退出码：0 导入完成（跳过的行和合计核对见报告，合计不符时标准错误输出也列出）；1 出错，帐套未改动"
        "（信息见标准错误输出）；2 用法错误（包括 --map 中超出表格的列、重复的字段）。\n");
}

Result<ImportCli::Options> ImportCli::parse(const QStringList &args)
{
    Options o;
    if (CliArguments::asksForHelp(args)) {
        o.help = true;
        return o;
    }
    if (args.isEmpty() || args.first() != commandName())
        return ::Failure{QStringLiteral("缺少命令 import。")};
    QStringList positional;
    QHash<QString, QString> values;
    const QStringList valued{QStringLiteral("--kind"), QStringLiteral("--sheet"), QStringLiteral("--header-row"),
                             QStringLiteral("--map")};
    for (int i = 1; i < args.size(); ++i) {
        QString arg = args.at(i);
        if (arg == QStringLiteral("--dry-run")) {
            o.dryRun = true;
            continue;
        }
        QString value;
        bool inlineValue = false;
        if (arg.startsWith(QStringLiteral("--")) && arg.contains(u'=')) {
            value = arg.mid(arg.indexOf(u'=') + 1);
            arg = arg.left(arg.indexOf(u'='));
            inlineValue = true;
        }
        if (valued.contains(arg)) {
            if (!inlineValue) {
                if (i + 1 >= args.size())
                    return ::Failure{QStringLiteral("选项 %1 缺少取值。").arg(arg)};
                value = args.at(++i);
            }
            if (values.contains(arg))
                return ::Failure{QStringLiteral("选项 %1 只能给出一次。").arg(arg)};
            if (value.isEmpty())
                return ::Failure{QStringLiteral("选项 %1 的取值不能为空。").arg(arg)};
            values.insert(arg, value);
        } else if (arg.startsWith(u'-') && arg.size() > 1) {
            return ::Failure{QStringLiteral("未知的选项“%1”。").arg(args.at(i))};
        } else {
            positional << args.at(i);
        }
    }
    if (positional.isEmpty())
        return ::Failure{QStringLiteral("缺少帐套文件。")};
    if (positional.size() < 2)
        return ::Failure{QStringLiteral("缺少要导入的明细表文件。")};
    if (positional.size() > 2)
        return ::Failure{QStringLiteral("多余的参数“%1”：只能给出一个帐套文件和一个明细表文件。").arg(positional.at(2))};
    o.accountSet = positional.at(0);
    o.file = positional.at(1);
    if (!values.contains(QStringLiteral("--kind")))
        return ::Failure{QStringLiteral("缺少 --kind（receivable、deposits 或 loans）。")};
    const std::optional<ImportKind> kind = ImportKinds::fromKey(values.value(QStringLiteral("--kind")));
    if (!kind)
        return ::Failure{QStringLiteral("--kind 的取值“%1”无效：应为 receivable、deposits 或 loans。")
                             .arg(values.value(QStringLiteral("--kind")))};
    o.kind = *kind;
    auto number = [&values](const QString &name, int *target) -> Result<> {
        if (!values.contains(name))
            return {};
        bool ok = false;
        const int n = values.value(name).toInt(&ok);
        if (!ok || n < 1)
            return Result<>::failure(QStringLiteral("%1 的取值“%2”无效：应为从 1 起的数。").arg(name, values.value(name)));
        *target = n - 1;
        return {};
    };
    if (Result<> r = number(QStringLiteral("--sheet"), &o.sheet); !r)
        return r.error();
    if (Result<> r = number(QStringLiteral("--header-row"), &o.headerRow); !r)
        return r.error();
    o.map = values.value(QStringLiteral("--map"));
    return o;
}

int ImportCli::run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    return runCommandLine<ImportCli>(args, out, err);
}

int ImportCli::run(const Options &o, QTextStream &out, QTextStream &err)
{
    auto fail = [&err](const QString &message) {
        err << message << "\n";
        err.flush();
        return Failure;
    };

    // Only the sheet imported is read: the one asked for, or the one named
    // for the kind; all of them only when the sheet must be found by its header.
    const Result<QStringList> names = LedgerReader::readSheetNames(o.file);
    if (!names)
        return fail(names.errorText());
    if (names->isEmpty())
        return fail(QStringLiteral("“%1”中没有工作表。").arg(QDir::toNativeSeparators(o.file)));
    if (o.sheet >= int(names->size()))
        return fail(QStringLiteral("“%1”只有 %2 个工作表。").arg(QDir::toNativeSeparators(o.file)).arg(names->size()));
    const int named = o.sheet >= 0 ? o.sheet : LedgerHeader::sheetNamedFor(*names, o.kind);
    Result<LedgerTable> read = LedgerTable();
    if (named >= 0) {
        read = LedgerReader::readSheet(o.file, named);
    } else {
        Result<LedgerWorkbook> book = LedgerReader::readFile(o.file);
        if (!book)
            return fail(book.errorText());
        if (book->sheets.empty())
            return fail(QStringLiteral("“%1”中没有工作表。").arg(QDir::toNativeSeparators(o.file)));
        read = std::move(book->sheets[size_t(LedgerHeader::proposeSheet(*book, o.kind))]);
    }
    if (!read)
        return fail(read.errorText());
    LedgerTable table = std::move(*read);
    const bool blank = std::all_of(table.rows.begin(), table.rows.end(), [](const QStringList &row) {
        return std::all_of(row.begin(), row.end(), [](const QString &cell) { return cell.trimmed().isEmpty(); });
    });
    if (blank)
        return fail(QStringLiteral("工作表“%1”是空的，没有可导入的内容。").arg(table.sheetName));
    if (o.headerRow >= table.rowCount())
        return fail(QStringLiteral("工作表“%1”只有 %2 行。").arg(table.sheetName).arg(table.rowCount()));

    // A dry run writes too (and takes it back), so it also keeps the program
    // and other commands out while it runs.
    AccountSetLock lock;
    if (Result<> held = lock.acquire(o.accountSet); !held)
        return fail(held.errorText());
    const Result<std::shared_ptr<Database>> opened = Database::open(o.accountSet);
    if (!opened)
        return fail(opened.errorText());
    Database &db = **opened;
    if (!o.dryRun)
        AccountSetSchema::bringUpToDate(db);

    const LedgerMappingStore::Proposal proposal = o.headerRow >= 0
                                                      ? LedgerMappingStore::propose(db, o.kind, table, o.headerRow)
                                                      : LedgerMappingStore::propose(db, o.kind, table);
    const QStringList &headers = proposal.captions;
    // A wrong --map is the caller's mistake: nothing is read, changed or remembered.
    const Result<LedgerFields::Mapping> mapping =
        LedgerFields::parseMapping(o.kind, o.map, headers, table.columnCount(), proposal.mapping);
    if (!mapping) {
        err << mapping.errorText() << "\n" << QStringLiteral("用法见 tavohz-cli import --help。") << "\n";
        err.flush();
        return WrongUsage;
    }
    // Where the header leaves a real choice, the caller makes it.
    for (const LedgerHeader::Choice &choice : proposal.choices) {
        if (mapping->isMapped(choice.field))
            continue;
        const ImportField *f = LedgerFields::find(o.kind, choice.field);
        QStringList candidates;
        for (int c : choice.columns)
            candidates << LedgerHeader::columnLabel(headers, c);
        return fail(QStringLiteral("“%1”有多列可选：%2。请用 --map %3=列 指定一列，帐套未改动。")
                        .arg(f ? f->caption : choice.field, candidates.join(QStringLiteral("、")), choice.field));
    }

    out << QStringLiteral("工作表“%1”，表头在第 %2 行%3。\n")
               .arg(table.sheetName)
               .arg(proposal.firstHeaderRow < proposal.headerRow
                        ? QStringLiteral("%1-%2").arg(proposal.firstHeaderRow + 1).arg(proposal.headerRow + 1)
                        : QString::number(proposal.headerRow + 1))
               .arg(proposal.remembered && o.map.isEmpty() ? QStringLiteral("，沿用上次导入的对应") : QString());
    for (const ImportField &f : LedgerFields::forKind(o.kind)) {
        const int c = mapping->column(f.key);
        if (c >= 0)
            out << QStringLiteral("  %1 ← %2\n").arg(f.caption, LedgerHeader::columnLabel(headers, c));
    }

    LedgerImporter::Options options;
    options.dryRun = o.dryRun;
    LedgerImporter importer(db, o.kind);
    const std::vector<ImportRow> rows = LedgerRows::read(table, proposal.headerRow, o.kind, *mapping);
    // The rows hold what the import needs; a large ledger's cells need not stay.
    table = LedgerTable();
    Result<ImportReport> report = importer.run(rows, *mapping, options, proposal.headerRow, headers);
    if (!report)
        return fail(report.errorText());
    report->notes = proposal.notes;
    out << report->text(o.kind) << "\n";
    out.flush();
    if (!report->totalsMatch()) {
        err << report->reconciliationText() << "\n";
        err.flush();
    }
    return Success;
}
