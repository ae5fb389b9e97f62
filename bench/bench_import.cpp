// Importing a client's ledger of 10,000 counterparties (an .xlsx as Excel
// saves it, and the same as a GB18030 CSV) into an account set that already
// keeps 5,000 of them, as the import window and `tavohz-cli import` do it:
// read, propose the mapping, read the rows, match and write in one
// transaction. Against reading the same file alone in the same run.
//
// Checked: the whole ledger read; the import's own report (every kept
// counterparty found, every other one added, none skipped); and, with SQLite
// on the account set after it, every ledger name there once with a balance,
// the kept ones with the ledger's address.
#include "BenchSupport.h"
#include "data/Database.h"
#include "import/LedgerImporter.h"
#include "import/LedgerMappingStore.h"
#include "import/LedgerReader.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringEncoder>

#include <cstdio>

namespace {

using namespace BenchSupport;

constexpr int LedgerRowCount = 10000;
constexpr int KeptCounterparties = 5000;

QString keptAccountSet() { return workDir().filePath(QStringLiteral("kept.cfz")); }
QString target() { return workDir().filePath(QStringLiteral("target.cfz")); }
QString xlsx() { return workDir().filePath(QStringLiteral("ledger.xlsx")); }
QString csv() { return workDir().filePath(QStringLiteral("ledger.csv")); }

// Every other ledger name is kept already; every fourth of those the ledger
// spells with full-width brackets, so the second matching step is used too.
QString keptName(int i) { return QStringLiteral("示范往来单位%1(上海)有限公司").arg(i); }
QString ledgerName(int i)
{
    return i % 4 == 0 ? QStringLiteral("示范往来单位%1（上海）有限公司").arg(i) : keptName(i);
}

bool buildKeptAccountSet()
{
    sqlite3 *db = copyAccountSet("hz.sHZ", keptAccountSet());
    if (!db)
        return false;
    bool ok = exec(db, "BEGIN");
    sqlite3_stmt *client = nullptr;
    sqlite3_stmt *balance = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO Client (ClientID, ClientName, Address, Type) VALUES (?, ?, '旧地址', 0)", -1,
                                  &client, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO ARAP (ClientID, ClientName, Money1) VALUES (?, ?, 1)", -1, &balance,
                                  nullptr) == SQLITE_OK;
    for (int i = 0; ok && i < LedgerRowCount; i += 2) {
        const QByteArray name = keptName(i).toUtf8();
        sqlite3_bind_int(client, 1, i + 1);
        sqlite3_bind_text(client, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(balance, 1, i + 1);
        sqlite3_bind_text(balance, 2, name.constData(), -1, SQLITE_TRANSIENT);
        ok = step(client) && step(balance);
    }
    sqlite3_finalize(client);
    sqlite3_finalize(balance);
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

bool buildLedgers()
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(xlsx()).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "应收账款");
    lxw_format *money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    QString text = QStringLiteral("客户名称,地址,邮政编码,期末余额,方向\r\n");
    const char *headers[] = {"客户名称", "地址", "邮政编码", "期末余额", "方向"};
    for (int c = 0; c < 5; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), headers[c], nullptr);
    for (int i = 0; i < LedgerRowCount; ++i) {
        const QString name = ledgerName(i);
        const QString address = QStringLiteral("上海市浦东新区示范路%1号").arg(i);
        const double amount = 1000 + i * 3.25;
        const char *direction = i % 3 == 0 ? "贷" : "借";
        const lxw_row_t r = lxw_row_t(i + 1);
        worksheet_write_string(ws, r, 0, name.toUtf8().constData(), nullptr);
        worksheet_write_string(ws, r, 1, address.toUtf8().constData(), nullptr);
        worksheet_write_string(ws, r, 2, "200120", nullptr);
        worksheet_write_number(ws, r, 3, amount, money);
        worksheet_write_string(ws, r, 4, direction, nullptr);
        text += QStringLiteral("%1,%2,200120,\"%3\",%4\r\n")
                    .arg(name, address, QLocale::c().toString(amount, 'f', 2), QString::fromUtf8(direction));
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        return false;
    QFile f(csv());
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QStringEncoder gb("GB18030");
    return f.write(gb.encode(text)) > 0;
}

void read(benchmark::State &state, const QString &file)
{
    for (auto _ : state) {
        const Result<LedgerWorkbook> book = LedgerReader::readFile(file);
        if (!expectOk(state, "the ledger read", book)
            || !expect(state, "ledger rows read (header and counterparties)", book->sheets.at(0).rowCount(),
                       LedgerRowCount + 1))
            return;
    }
}

// The account set after the last import, read back with SQLite: every
// ledger name there once, each with a balance, the kept ones with the
// ledger's address.
void checkAccountSet(benchmark::State &state)
{
    expect(state, "counterparties in the account set (SQLite)", sqliteValue(target(), "SELECT count(*) FROM Client"),
           LedgerRowCount)
        && expect(state, "distinct names in the account set (SQLite)",
                  sqliteValue(target(), "SELECT count(DISTINCT ClientName) FROM Client"), LedgerRowCount)
        && expect(state, "balances in the account set (SQLite)", sqliteValue(target(), "SELECT count(*) FROM ARAP"),
                  LedgerRowCount)
        && expect(state, "old addresses left in the account set (SQLite)",
                  sqliteValue(target(), "SELECT count(*) FROM Client WHERE Address = '旧地址'"), 0);
}

void import(benchmark::State &state, const QString &file)
{
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target());
        QFile::copy(keptAccountSet(), target());
        state.ResumeTiming();
        const Result<std::shared_ptr<Database>> opened = Database::open(target());
        const Result<LedgerWorkbook> book = LedgerReader::readFile(file);
        if (!expectOk(state, "the account set opened", opened) || !expectOk(state, "the ledger read", book))
            return;
        Database *db = opened->get();
        const LedgerTable &table = book->sheets.at(0);
        const LedgerMappingStore::Proposal p = LedgerMappingStore::propose(*db, ImportKind::Receivable, table);
        const QStringList &headers = p.captions;
        const Result<ImportReport> report = LedgerImporter(*db, ImportKind::Receivable)
                                                .run(LedgerRows::read(table, p.headerRow, ImportKind::Receivable, p.mapping),
                                                     p.mapping, {}, p.headerRow, headers);
        // Every kept counterparty found (half of them through the normalised
        // name), every other one added.
        if (!expectOk(state, "the import succeeded", report)
            || !expect(state, "counterparties the import found", report->updated, KeptCounterparties)
            || !expect(state, "counterparties the import added", report->added, LedgerRowCount - KeptCounterparties)
            || !expect(state, "ledger rows the import skipped", report->skipped, 0))
            return;
    }
    checkAccountSet(state);
}

void BM_ReadXlsx(benchmark::State &state) { read(state, xlsx()); }
void BM_ImportXlsx(benchmark::State &state) { import(state, xlsx()); }
void BM_ReadCsv(benchmark::State &state) { read(state, csv()); }
void BM_ImportCsv(benchmark::State &state) { import(state, csv()); }

BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!buildKeptAccountSet() || !buildLedgers()) {
        std::fprintf(stderr, "could not build the account set or the ledgers\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *kind : {"Xlsx", "Csv"}) {
        const double readTime = reporter.time((std::string("BM_Read") + kind).c_str()).first;
        const double importTime = reporter.time((std::string("BM_Import") + kind).c_str()).first;
        if (readTime > 0 && importTime > 0)
            std::printf("%s: import of %d counterparties %.0f ms (target under 2,000 ms), reading alone %.0f ms, ratio %.2f\n",
                        kind, LedgerRowCount, importTime, readTime, importTime / readTime);
    }
    std::printf("peak memory %.0f MB\n", peakMegabytes());
    return finish(reporter);
}
