// SPDX-License-Identifier: GPL-3.0-or-later
// A worker for tests that misbehaves the way a real one can, chosen by the source file's name:
// - "crash...": the process dies as a decoder crash kills it (SIGABRT, which sanitizer builds
//   leave alone, so that the death looks the same in every build);
// - "hang...": it never answers, probe or conversion;
// - "slow..." (conversions only): it writes 2 MB of half a file into its output, then waits
//   until a file named "release" appears beside the source, and only then converts.
// Every other job is served as the real worker serves it.

#include "ImageConversion.h"
#include "WorkerProtocol.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Whether the batch that started this worker is gone (its end of the pipe closed): a worker
// that waits on purpose must not outlive the test that stopped waiting for it.
bool batchGone()
{
    pollfd input { STDIN_FILENO, 0, 0 };
    return ::poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR)) != 0;
}

void waitWhile(const std::function<bool()>& waiting)
{
    while (waiting()) {
        if (batchGone())
            std::_Exit(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

int main()
{
    if (!EngineInitialize())
        return 1;
    while (auto job = ReadWorkerMessage(STDIN_FILENO)) {
        const std::string& source = job->size() > 1 ? (*job)[1] : std::string();
        const std::string name = std::filesystem::path(source).filename().string();
        if (name.starts_with("crash"))
            std::abort();
        if (name.starts_with("hang"))
            waitWhile([] { return true; });
        if (name.starts_with("slow") && (*job)[0] == "convert" && job->size() > 2) {
            {
                std::ofstream half((*job)[2], std::ios::binary | std::ios::in);
                half << std::string(2 << 20, 'x') << std::flush;
            }
            const auto release = std::filesystem::path(source).parent_path() / "release";
            waitWhile([&] { return !std::filesystem::exists(release); });
        }
        const auto answer = AnswerWorkerJob(*job);
        if (!answer || !WriteWorkerMessage(STDOUT_FILENO, *answer))
            return 2;
    }
    return 0;
}
