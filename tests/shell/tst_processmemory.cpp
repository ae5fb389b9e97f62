// Freed large blocks stay with the process: a block of the size Qt's PDF
// engine takes for every page is served from the heap and the heap is not
// handed back to the kernel when it is freed, so the next page finds it.
#include "base/ProcessMemory.h"
#include "TestSupport.h"

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TAVO_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVO_OWN_ALLOCATOR 1
#endif
#endif

class TestProcessMemory : public QObject
{
    Q_OBJECT

private slots:
    void largeBlocksStayWithTheProcess()
    {
#if !defined(__GLIBC__)
        QSKIP("only glibc's allocator is tuned");
#elif defined(TAVO_OWN_ALLOCATOR)
        QSKIP("the address sanitizer brings an allocator of its own");
#else
        QVERIFY(ProcessMemory::keepLargeBlocks());
        constexpr size_t Block = 17 * 1024 * 1024; // above the engine's 16 MiB
        const size_t mapped = mallinfo2().hblkhd;
        for (int page = 0; page < 3; ++page) {
            void *buffer = std::malloc(Block);
            QVERIFY(buffer);
            std::memset(buffer, page, Block);
            // Not a mapping of its own, which the kernel would take back on free.
            QCOMPARE(mallinfo2().hblkhd, mapped);
            std::free(buffer);
            // And the heap keeps the space for the next one.
            QVERIFY2(mallinfo2().arena >= Block, qPrintable(QString::number(mallinfo2().arena)));
        }
#endif
    }
};

TAVO_TEST_MAIN(TestProcessMemory)
#include "tst_processmemory.moc"
