// Sheet files (.ss6): arbitrary bytes into the reader. A file it accepts must
// write back to bytes that it accepts again, and that second reading must
// write back the same bytes: what a user saves, the program opens.
#include "grid/SheetFile.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    Result<Sheet> first = SheetFile::fromBytes(bytes);
    if (!first) {
        if (first.errorText().isEmpty()) {
            std::fprintf(stderr, "refused without a message\n");
            std::abort();
        }
        return 0;
    }
    for (bool dataOnly : {false, true}) {
        const QByteArray saved = SheetFile::toBytes(*first, dataOnly);
        Result<Sheet> second = SheetFile::fromBytes(saved);
        if (!second) {
            std::fprintf(stderr, "saved sheet refused: %s\n", qPrintable(second.errorText()));
            std::abort();
        }
        if (SheetFile::toBytes(*second, dataOnly) != saved) {
            std::fprintf(stderr, "saved sheet does not read back the same\n");
            std::abort();
        }
    }
    return 0;
}
