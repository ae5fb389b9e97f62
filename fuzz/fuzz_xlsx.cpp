// Workbooks (.xlsx): arbitrary bytes become a file that the reader opens. A
// refusal must say why; a workbook it reads stays inside the limits it was
// given, whatever the file claims about its size.
#include "import/XlsxReader.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QString g_path;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const QByteArray base = qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR");
    QByteArray dir = base + "/tavo-fuzz-xlsx-XXXXXX";
    if (!mkdtemp(dir.data()))
        fail("no temporary folder");
    g_path = QFile::decodeName(dir) + QStringLiteral("/fuzz.xlsx");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile f(g_path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            fail("cannot write the input file");
    }
    LedgerLimits limits;
    limits.maxPartBytes = 8 * 1024 * 1024;
    // A deflated part unpacks a thousandfold: keep one input well inside the target's time.
    limits.maxUnpackedBytes = 16 * 1024 * 1024;
    limits.maxCells = 50000;
    limits.maxFieldChars = 50000;
    const Result<LedgerWorkbook> r = XlsxReader::readFile(g_path, limits);
    if (!r) {
        if (r.errorText().isEmpty())
            fail("refused without a message");
        return 0;
    }
    qint64 cells = 0;
    for (const LedgerTable &sheet : r->sheets) {
        if (sheet.rowCount() > limits.maxRows)
            fail("more rows than the limit");
        for (const QStringList &row : sheet.rows) {
            if (row.size() > limits.maxColumns)
                fail("more columns than the limit");
            cells += row.size();
        }
    }
    if (cells > limits.maxCells)
        fail("more cells than the limit");
    return 0;
}
