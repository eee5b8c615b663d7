// SPDX-License-Identifier: GPL-3.0-or-later
// Replays files and folders of seeds through a fuzz target when libFuzzer is not available.
// Every input must come back without a crash; the exit status is 0 when all were run.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

int replayFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes(
        (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    // Every prefix of a few sizes too: truncation is the commonest damage.
    for (size_t cut : { size_t(0), size_t(8), size_t(16), bytes.size() / 2, bytes.size() - 1 }) {
        if (cut < bytes.size())
            LLVMFuzzerTestOneInput(bytes.data(), cut);
    }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p = argv[i];
        if (std::filesystem::is_directory(p)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(p)) {
                if (entry.is_regular_file())
                    count += replayFile(entry.path());
            }
        } else if (std::filesystem::is_regular_file(p)) {
            count += replayFile(p);
        } else {
            std::fprintf(stderr, "no such seed: %s\n", argv[i]);
            return 1;
        }
    }
    std::printf("replayed %d inputs\n", count);
    return 0;
}
