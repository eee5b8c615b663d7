// SPDX-License-Identifier: GPL-3.0-or-later
// The worker process of the batch: decodes, probes and converts the files it is sent on its
// standard input, answers on its standard output, and ends when its input ends.

#include "WorkerProtocol.h"

#include <csignal>
#include <malloc.h>
#include <unistd.h>

int main()
{
    // Ctrl-C in a terminal reaches the whole process group: the worker finishes the file it
    // holds and ends when the batch closes its input, so no half-written file remains.
    std::signal(SIGINT, SIG_IGN);
    // One file after another needs buffers of the same few sizes. Kept in the heap rather than
    // mapped and unmapped for each file, they are not faulted in and zeroed by the kernel again
    // every time, which took a quarter of the CPU time on camera-sized JPEGs. What is kept is
    // at most the largest file's share below the trim threshold.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // The answers get their own descriptor; anything a library prints goes to stderr and cannot
    // break a message.
    const int answers = ::dup(STDOUT_FILENO);
    if (answers < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;
    return RunWorker(STDIN_FILENO, answers);
}
