#pragma once

// How the process keeps memory it has freed.
//
// Qt's PDF engine allocates and frees two buffers of 16 MiB and a deflate
// state for every page it writes. With glibc's defaults those blocks are
// served by mmap (or the heap is trimmed right after them), so every page
// hands the memory back to the kernel and faults it in again: for ten
// thousand letters that is most of the run, spent in the kernel. Raising the
// mmap and trim thresholds above that size once, at start, lets the freed
// blocks be reused from page to page; the process's footprint grows by the
// buffers it keeps (some tens of MiB per thread drawing pages), not by the
// pages written.
namespace ProcessMemory {

// Sets the thresholds; call once where a program starts, before threads.
// Does nothing where the C library is not glibc. Returns whether it took.
bool keepLargeBlocks();

} // namespace ProcessMemory
