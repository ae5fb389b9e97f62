// Letters, envelopes and the control sheets from an account set made of
// arbitrary bytes, written to PDF and to .xlsx, as the command-line tool and
// the letter windows make them. The bytes become a file opened read-only the
// way the tool opens it; each run stays bounded (the template is small, the
// output is written only while it stays small), so what the fuzzer finds is
// a crash, a hang or a failure without a message, never a slow input.
#include "data/Database.h"
#include "grid/export/SheetExporter.h"
#include "grid/Sheet.h"
#include "grid/SheetPdfWriter.h"
#include "letters/EnvelopeRun.h"
#include "letters/LetterRun.h"
#include "replies/ControlReport.h"
#include "replies/ControlSheet.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QString g_dir;
constexpr int MaxRowsWritten = 600; // about a dozen pages: larger outputs are generated but not written

[[noreturn]] void fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

// A letter template with every placeholder of both kinds and the bank line markers.
Sheet letterTemplate()
{
    Sheet s(10, 12);
    s.setCellText(1, 1, QStringLiteral("编号：{发函编号}  {事务所名称} {事务所地址} {邮政编码}"));
    s.setCellText(1, 2, QStringLiteral("致：{客户名称} {客户地址} {客户联系人}"));
    s.setCellText(1, 3, QStringLiteral("{公司名称}截至{截止日期} 应收 {应收款数} 应付 {应付款数} {备注}"));
    s.addCellSpan(1, 3, 6, 1);
    const QStringList deposit{"存款行", "{帐户名称}", "{银行帐号}", "{币种}", "{余额}", "{利率}", "{备注}"};
    for (int c = 0; c < deposit.size(); ++c)
        s.setCellText(c + 1, 5, deposit[c]);
    const QStringList loan{"贷款行", "{帐户帐号}", "{币种}", "{余额}", "{借款日期}", "{还款日期}", "{借款条件}"};
    for (int c = 0; c < loan.size(); ++c)
        s.setCellText(c + 1, 7, loan[c]);
    s.setCellText(1, 12, QStringLiteral("{公司名称}（盖章）"));
    return s;
}

void writeOut(const Sheet &sheet, const char *name)
{
    if (sheet.rowCount() > MaxRowsWritten)
        return;
    const QString base = g_dir + QLatin1Char('/') + QLatin1String(name);
    const Result<int> pdf = SheetPdfWriter(sheet).write(base + QStringLiteral(".pdf"));
    if (!pdf && pdf.errorText().isEmpty())
        fail("PDF failed without a message");
    const Result<> xlsx = SheetExporter::create(ExportFormat::Excel)->write(sheet, base + QStringLiteral(".xlsx"));
    if (!xlsx && xlsx.errorText().isEmpty())
        fail("xlsx failed without a message");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // fonts for the PDF
    const QByteArray base = qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR");
    QByteArray dir = base + "/tavo-fuzz-letters-XXXXXX";
    if (!mkdtemp(dir.data()))
        fail("no temporary folder");
    g_dir = QFile::decodeName(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = g_dir + QStringLiteral("/fuzz.cfz");
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            fail("cannot write the file");
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    Result<std::shared_ptr<Database>> r = Database::open(path, Database::OpenMode::ReadOnly);
    const auto db = r.valueOr(nullptr);
    if (!db) {
        if (r.errorText().isEmpty())
            fail("refused without a message");
        return 0;
    }
    for (LetterKind kind : {LetterKind::Counterparty, LetterKind::Bank}) {
        Sheet letters = letterTemplate();
        const RunResult run = LetterRun::Generate1(kind, letters, 12, *db);
        if (!run && run.errorText().isEmpty())
            fail("letters failed without a message");
        if (run)
            writeOut(letters, "letters");
        Sheet envelopes(6, 6);
        envelopes.setCellText(1, 2, QStringLiteral("{客户地址} {邮政编码}"));
        envelopes.setCellText(1, 4, QStringLiteral("{客户名称} {客户联系人} 收"));
        const RunResult env = EnvelopeRun::Generate2(kind, envelopes, 6, *db, [](const Sheet &) { return 30; });
        if (!env && env.errorText().isEmpty())
            fail("envelopes failed without a message");
        if (env)
            writeOut(envelopes, "envelopes");

        const Result<QList<ControlRow>> loaded = ControlSheet::load(*db, kind);
        if (!loaded) {
            if (loaded.errorText().isEmpty())
                fail("control sheet failed without a message");
            continue;
        }
        Sheet control;
        ControlReport::build(control, kind, *loaded, ControlSheet::loadEngagement(*db).valueOr({}));
        writeOut(control, "control");
    }
    return 0;
}
