// SPDX-License-Identifier: GPL-3.0-or-later
// Probing ahead of the listing: every file gets the answer its own probe gives, each file is
// probed once whatever order the listing asks in, and the listing of a real folder takes the
// answers made ahead.

#include "ProbeAhead.h"

#include "TestSupport.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <string>

namespace {

// A probe that says a file is an image of its name's length, and counts its calls per file.
struct CountingProbe {
    std::mutex mutex;
    std::map<std::filesystem::path, int> calls;

    ImageProbe probe()
    {
        return [this](const std::filesystem::path& file, ImageSourceInfo& info) {
            {
                std::lock_guard lock(mutex);
                ++calls[file];
            }
            info.pixelsWide = static_cast<int>(file.filename().string().size());
            info.error = file.extension() == ".txt" ? "not an image file" : "";
            return file.extension() != ".txt";
        };
    }
};

TEST(ProbeAhead, EachFileIsProbedOnceInAnyOrder)
{
    ScratchFolder folder;
    std::filesystem::create_directories(folder / "sub");
    const std::vector<std::string> names
        = { "a.jpg", "bb.png", "notes.txt", "sub/ccc.jpg", "sub/dddd.tif", ".hidden.jpg" };
    for (const auto& name : names)
        std::ofstream(folder / name) << "x";
    std::ofstream(folder / "single.jpg") << "x";

    for (const bool reverse : { false, true }) {
        SCOPED_TRACE(reverse ? "asked in reverse" : "asked in order");
        CountingProbe counter;
        ProbeAhead ahead({ folder.path(), folder / "single.jpg" }, true, counter.probe(), 3);
        std::vector<std::string> asked = names;
        asked.push_back("single.jpg");
        asked.push_back("../elsewhere.jpg"); // not below the paths: probed when asked
        if (reverse)
            std::reverse(asked.begin(), asked.end());
        for (const auto& name : asked) {
            const auto file = folder / name;
            ImageSourceInfo info;
            EXPECT_EQ(ahead.probe(file, info), file.extension() != ".txt") << name;
            EXPECT_EQ(info.pixelsWide, static_cast<int>(file.filename().string().size())) << name;
        }
        for (const auto& name : asked)
            EXPECT_EQ(counter.calls[folder / name], 1) << name;
    }
}

class QuietAddHost : public AddHost {
public:
    void beginAdding(int64_t) override { }
    void itemFound() override { }
    void imageAdded() override { }
    void endAdding() override { }
    bool isCancelled() override { return false; }
};

// The listing finds the files in its own walk and gets the answers probed ahead.
TEST(ProbeAhead, TheListingTakesTheAnswersMadeAhead)
{
    ScratchFolder folder;
    std::filesystem::create_directories(folder / "sub");
    for (const char* name : { "one.jpg", "two.jpg", "sub/three.jpg" })
        std::filesystem::copy_file(testData("orientation/jpeg/landscape-1.jpg"), folder / name);
    CountingProbe counter;
    const ImageProbe real = [&](const std::filesystem::path& file, ImageSourceInfo& info) {
        counter.probe()(file, info);
        return ProbeInProcess(file, info);
    };
    for (const bool recursive : { true, false }) {
        SCOPED_TRACE(recursive ? "recursive" : "top folder only");
        counter.calls.clear();
        ProbeAhead ahead({ folder.path() }, recursive, real, 2);
        QuietAddHost host;
        bool byWidth = true;
        const auto entries = CollectEntries({ folder.path() }, recursive, std::nullopt, byWidth,
            host, [&](const std::filesystem::path& file, ImageSourceInfo& info) {
                return ahead.probe(file, info);
            });
        EXPECT_EQ(entries.size(), recursive ? 3u : 2u);
        for (const auto& entry : entries) {
            EXPECT_EQ(entry.width, 1800.0f);
            EXPECT_EQ(counter.calls[entry.imageURL], 1) << entry.imageURL;
        }
    }
}

} // namespace
