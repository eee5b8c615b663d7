// SPDX-License-Identifier: GPL-3.0-or-later
// The worker process of the batch: decodes, probes and converts the files it is sent on its
// standard input, answers on its standard output, and ends when its input ends.

#include "ImageConversion.h"
#include "WorkerProtocol.h"

#include <csignal>
#include <unistd.h>

int main()
{
    // Ctrl-C in a terminal reaches the whole process group: the worker finishes the file it
    // holds and ends when the batch closes its input, so no half-written file remains.
    std::signal(SIGINT, SIG_IGN);
    // One file after another needs buffers of the same few sizes.
    KeepBuffersForNextFile();
    // The answers get their own descriptor; anything a library prints goes to stderr and cannot
    // break a message.
    const int answers = ::dup(STDOUT_FILENO);
    if (answers < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;
    return RunWorker(STDIN_FILENO, answers);
}
