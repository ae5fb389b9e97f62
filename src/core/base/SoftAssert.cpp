#include "base/SoftAssert.h"

#include <QtGlobal>

#include <atomic>

namespace {
// Fuzzing runs set TAVO_STRICT_ASSERTS, so that a broken condition is a
// crash the fuzzer keeps; the tests turn it on themselves.
std::atomic<bool> g_strict{qEnvironmentVariableIsSet("TAVO_STRICT_ASSERTS")};
}

void SoftAssert::broken(const char *condition, const char *file, int line)
{
    if (g_strict.load())
        qFatal("SOFT_ASSERT failed: \"%s\" in %s:%d", condition, file, line);
    qCritical("SOFT_ASSERT failed: \"%s\" in %s:%d", condition, file, line);
}

void SoftAssert::setStrict(bool strict)
{
    g_strict.store(strict);
}

bool SoftAssert::isStrict()
{
    return g_strict.load();
}
