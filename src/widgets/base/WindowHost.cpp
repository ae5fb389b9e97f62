/*
 * Keeps the shell's lookup function; current() returns null until setLookup installs one.
 */
#include "base/WindowHost.h"

namespace {
WindowHost *(*s_lookup)() = nullptr;
}

WindowHost *WindowHost::current()
{
    return s_lookup ? s_lookup() : nullptr;
}

void WindowHost::setLookup(WindowHost *(*lookup)())
{
    s_lookup = lookup;
}
