#pragma once

// For paths that cannot happen unless the program itself is wrong. A broken
// condition is logged with its place and the program goes on (an auditor's
// unsaved work is worth more than the report of the fault); under the tests
// it ends the run, so the fault cannot pass unseen.
//
//     if (!SOFT_ASSERT(row >= 1))
//         return;
//
// The macro is an expression that yields the condition's truth.
#define SOFT_ASSERT(cond) ((cond) ? true : (SoftAssert::broken(#cond, __FILE__, __LINE__), false))

namespace SoftAssert {
// Logs the broken condition; ends the program when strict.
void broken(const char *condition, const char *file, int line);
// Tests turn this on before their first case (so does TAVO_STRICT_ASSERTS
// in the environment).
void setStrict(bool strict);
bool isStrict();
} // namespace SoftAssert
