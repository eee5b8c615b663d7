// SPDX-License-Identifier: GPL-3.0-or-later
// A worker for tests that dies the way a decoder crash kills a real one: any job whose source
// file name starts with "crash" ends the process with a signal (SIGABRT, which sanitizer
// builds leave alone, so that the death looks the same in every build). Every other job is
// served as the real worker serves it.

#include "ImageConversion.h"
#include "WorkerProtocol.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

int main()
{
    if (!EngineInitialize())
        return 1;
    while (auto job = ReadWorkerMessage(STDIN_FILENO)) {
        const std::string& source = job->size() > 1 ? (*job)[1] : std::string();
        if (std::filesystem::path(source).filename().string().starts_with("crash"))
            std::abort();
        const auto answer = AnswerWorkerJob(*job);
        if (!answer || !WriteWorkerMessage(STDOUT_FILENO, *answer))
            return 2;
    }
    return 0;
}
