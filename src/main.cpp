#include "base/ProcessMemory.h"
#include "shell/mdlGlobalHZ.h"

int main(int argc, char **argv)
{
    // Before Qt starts threads: printing to PDF reuses its page buffers.
    ProcessMemory::keepLargeBlocks();
    return Main(argc, argv);
}
