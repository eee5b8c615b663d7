// SPDX-License-Identifier: GPL-3.0-or-later
// The engine alone: converts each file in this process, one after another, with no worker
// process, no batch and no messages. The benchmark compares it with kestrane-resize over the
// same files; the difference per file is what the worker processes cost.
//
//   kestrane-engine-loop WIDTH HEIGHT QUALITY OUT_DIR FILE...
//
// Fits each file into WIDTH x HEIGHT pixels (never enlarging) and writes OUT_DIR/NAME. Prints
// the number of files written and the seconds taken; failures go to stderr.

#include "ImageConversion.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: kestrane-engine-loop WIDTH HEIGHT QUALITY OUT_DIR FILE...\n");
        return 2;
    }
    KeepBuffersForNextFile(); // as the worker process does
    if (!EngineInitialize(argv[0]))
        return 1;
    ImageConversion request;
    request.resize.keepProportions = true;
    request.resize.resample = true;
    request.resize.width = std::atof(argv[1]);
    request.resize.height = std::atof(argv[2]);
    request.resize.sizeFormatType = kUnitPixels;
    request.resize.scaleOption = kScaleFitRectangle;
    request.options.quality = std::atof(argv[3]) / 100.0;
    request.options.preserveMetadata = true;
    const std::filesystem::path out = argv[4];
    std::filesystem::create_directories(out);
    int written = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 5; i < argc; ++i) {
        request.sourceURL = argv[i];
        request.destinationURL = out / request.sourceURL.filename();
        std::string reason;
        if (PerformImageConversion(&request, &reason))
            ++written;
        else
            std::fprintf(stderr, "%s: %s\n", argv[i], reason.c_str());
    }
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    std::printf("%d %.4f\n", written, taken.count());
    return written == argc - 5 ? 0 : 1;
}
