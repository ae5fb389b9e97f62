// The merge of one cell's text: arbitrary engagement and record maps (names
// and values, which come from the account set) and an arbitrary template text.
// Nothing may crash, hang or run out of memory, the result stays within the
// merge's limit, and a text without "{" comes back as it is.
#include "letters/MergeMaps.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

namespace {

QString text(FuzzedDataProvider &in, size_t maxBytes)
{
    const std::string bytes = in.ConsumeRandomLengthString(maxBytes);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    MergeMaps maps;
    const int engagement = in.ConsumeIntegralInRange(0, 12);
    const int record = in.ConsumeIntegralInRange(0, 16);
    for (int i = 0; i < engagement; ++i) {
        const QString name = text(in, 32);
        maps.engagement().add(name, text(in, 4096));
    }
    for (int i = 0; i < record; ++i) {
        const QString name = text(in, 32);
        maps.record().add(name, text(in, 4096));
    }
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QString cell = QString::fromUtf8(rest.data(), qsizetype(rest.size()));
    const QString merged = maps.MergeText(cell);
    if (merged.size() > MergeMaps::MaxMergedLength && merged.size() > cell.size()) {
        std::fprintf(stderr, "merged text beyond the limit\n");
        std::abort();
    }
    if (!cell.contains(u'{') && merged != cell) {
        std::fprintf(stderr, "a text without placeholders changed\n");
        std::abort();
    }
    return 0;
}
