// SPDX-License-Identifier: GPL-3.0-or-later
// The engine alone: converts each file in this process, one after another, with no worker
// process, no batch and no messages. The benchmark compares it with kestrane-resize over the
// same files; the difference per file is what the worker processes cost.
//
//   kestrane-engine-loop WIDTH HEIGHT QUALITY OUT_DIR FILE...
//   kestrane-engine-loop --sizes BOX[,BOX...] [--separate] QUALITY OUT_DIR FILE...
//
// Fits each file into WIDTH x HEIGHT pixels (never enlarging) and writes OUT_DIR/NAME. With
// --sizes, fits each file into each BOX x BOX and writes OUT_DIR/BOX/NAME: all sizes of a file in
// one PerformImageConversions call (the source decoded once), or with --separate one
// PerformImageConversion per size, as separate runs would. Prints the number of files written and
// the seconds taken; failures go to stderr.

#include "ImageConversion.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

ImageResizeOptions fitInto(double width, double height)
{
    ImageResizeOptions resize;
    resize.keepProportions = true;
    resize.resample = true;
    resize.width = width;
    resize.height = height;
    resize.sizeFormatType = kUnitPixels;
    resize.scaleOption = kScaleFitRectangle;
    return resize;
}

ImageConversionOptions options(double quality)
{
    ImageConversionOptions out;
    out.quality = quality / 100.0;
    out.preserveMetadata = true;
    return out;
}

// --sizes: returns the number of files written, counting each size.
int convertSizes(const std::vector<double>& boxes, bool separate, double quality,
    const std::filesystem::path& out, char** files, int count)
{
    for (double box : boxes)
        std::filesystem::create_directories(out / std::to_string(static_cast<int>(box)));
    int written = 0;
    for (int i = 0; i < count; ++i) {
        ImageConversion shared;
        shared.sourceURL = files[i];
        std::vector<ConversionOutput> outputs;
        for (double box : boxes) {
            ConversionOutput output;
            output.options = options(quality);
            output.resize = fitInto(box, box);
            output.destinationURL
                = out / std::to_string(static_cast<int>(box)) / shared.sourceURL.filename();
            outputs.push_back(output);
        }
        if (separate) {
            for (ConversionOutput& output : outputs) {
                ImageConversion request = shared;
                request.options = output.options;
                request.resize = output.resize;
                request.destinationURL = output.destinationURL;
                output.written = PerformImageConversion(&request, &output.reason);
            }
        } else {
            PerformImageConversions(shared, outputs);
        }
        for (const ConversionOutput& output : outputs) {
            if (output.written)
                ++written;
            else
                std::fprintf(stderr, "%s: %s\n", files[i], output.reason.c_str());
        }
    }
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<double> boxes;
    bool separate = false;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--sizes") == 0) {
        std::stringstream list(argv[2]);
        std::string box;
        while (std::getline(list, box, ','))
            boxes.push_back(std::atof(box.c_str()));
        first = 3;
        if (argc > 3 && std::strcmp(argv[3], "--separate") == 0) {
            separate = true;
            first = 4;
        }
    }
    const int fixed = boxes.empty() ? 4 : 2; // arguments before the files
    if (argc < first + fixed + 1) {
        std::fprintf(stderr,
            "usage: kestrane-engine-loop WIDTH HEIGHT QUALITY OUT_DIR FILE...\n"
            "       kestrane-engine-loop --sizes BOX[,BOX...] [--separate] QUALITY OUT_DIR "
            "FILE...\n");
        return 2;
    }
    KeepBuffersForNextFile(); // as the worker process does
    if (!EngineInitialize(argv[0]))
        return 1;
    const int files = argc - first - fixed;
    const auto start = std::chrono::steady_clock::now();
    int written = 0;
    int expected = files;
    if (!boxes.empty()) {
        const std::filesystem::path out = argv[first + 1];
        written = convertSizes(
            boxes, separate, std::atof(argv[first]), out, argv + first + fixed, files);
        expected = files * static_cast<int>(boxes.size());
    } else {
        ImageConversion request;
        request.resize = fitInto(std::atof(argv[1]), std::atof(argv[2]));
        request.options = options(std::atof(argv[3]));
        const std::filesystem::path out = argv[4];
        std::filesystem::create_directories(out);
        for (int i = 5; i < argc; ++i) {
            request.sourceURL = argv[i];
            request.destinationURL = out / request.sourceURL.filename();
            std::string reason;
            if (PerformImageConversion(&request, &reason))
                ++written;
            else
                std::fprintf(stderr, "%s: %s\n", argv[i], reason.c_str());
        }
    }
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    std::printf("%d %.4f\n", written, taken.count());
    return written == expected ? 0 : 1;
}
