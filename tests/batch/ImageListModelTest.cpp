// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageListModel.h"

#include "ImageSource.h"
#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace {

class CountingHost : public AddHost {
public:
    void beginAdding(int64_t found) override { this->found = found; }
    void itemFound() override
    {
        ++found;
        if (cancelAfterFound && found >= cancelAfterFound)
            cancelled = true;
    }
    void imageAdded() override { ++added; }
    void endAdding() override { ended = true; }
    bool isCancelled() override { return cancelled; }

    int64_t found = 0;
    int64_t added = 0;
    int64_t cancelAfterFound = 0;
    bool cancelled = false;
    bool ended = false;
};

// The engine's probe, counting the files it is asked about.
struct CountingProbe {
    std::multiset<std::string> asked;
    ImageProbe function()
    {
        return [this](const std::filesystem::path& file, ImageSourceInfo& info) {
            asked.insert(file.filename().string());
            return ProbeInProcess(file, info);
        };
    }
};

void copyTestImage(const std::string& corpusFile, const std::filesystem::path& to)
{
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(
        testData(corpusFile), to, std::filesystem::copy_options::overwrite_existing);
}

void write(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

std::vector<std::string> names(
    const std::vector<ImageListEntry>& entries, const std::filesystem::path& base)
{
    std::vector<std::string> result;
    for (const auto& e : entries)
        result.push_back(e.imageURL.lexically_relative(base).string());
    return result;
}

// a.jpg, .hidden.jpg, notes.txt and s/b.png.
struct FolderFixture {
    ScratchFolder root;
    std::filesystem::path folder = root / "Photos";
    FolderFixture()
    {
        copyTestImage("formats/jpeg/rgb-baseline.jpg", folder / "a.jpg");
        copyTestImage("formats/jpeg/rgb-baseline.jpg", folder / ".hidden.jpg");
        write(folder / "notes.txt", "not an image");
        copyTestImage("formats/png/rgb.png", folder / "s" / "b.png");
    }
};

TEST(ImageListModel, FolderWalkWithAndWithoutSubFolders)
{
    FolderFixture f;
    CountingProbe probe;
    bool byWidth = true;
    CountingHost host;
    const auto entries
        = CollectEntries({ f.folder }, true, std::nullopt, byWidth, host, probe.function());
    EXPECT_EQ(names(entries, f.folder), (std::vector<std::string> { "a.jpg", "s/b.png" }));
    for (const auto& e : entries) {
        ASSERT_TRUE(e.parentFolderName);
        EXPECT_EQ(*e.parentFolderName, f.folder);
    }
    EXPECT_EQ(host.found, 1 + 4); // the folder, then a.jpg, notes.txt, s and b.png
    EXPECT_EQ(host.added, 2);
    EXPECT_TRUE(host.ended);
    EXPECT_EQ(probe.asked.count("notes.txt"), 0u); // excluded by its extension, never opened

    CountingHost flat;
    EXPECT_EQ(
        names(CollectEntries({ f.folder }, false, std::nullopt, byWidth, flat, probe.function()),
            f.folder),
        std::vector<std::string> { "a.jpg" });
}

TEST(ImageListModel, AcceptanceTest)
{
    ScratchFolder folder;
    write(folder / "empty.jpg", "");
    copyTestImage("formats/png/rgb.png", folder / "scan.pdf");
    copyTestImage("formats/png/rgb.png", folder / "scan.PDF");
    copyTestImage("formats/png/rgb.png", folder / "image.JPG");
    copyTestImage("formats/png/rgb.png", folder / "picture.xyz");
    write(folder / "junk.xyz", "not an image");
    CountingProbe probe;
    struct Case {
        const char* file;
        bool accepted;
        bool probed;
    };
    const Case cases[] = {
        { "empty.jpg", false, false },
        { "scan.pdf", false, false },
        { "scan.PDF", false, false },
        { "image.JPG", true, false },
        { "picture.xyz", true, true },
        { "junk.xyz", false, true },
        { "missing.png", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        probe.asked.clear();
        EXPECT_EQ(IsSupportedImageFile(folder / c.file, probe.function()), c.accepted);
        EXPECT_EQ(probe.asked.count(c.file) > 0, c.probed);
    }
}

TEST(ImageListModel, EntriesOfFilesAndTheWebPFallback)
{
    ScratchFolder folder;
    copyTestImage("orientation/jpeg/landscape-6.jpg", folder / "portrait.jpg");
    write(folder / "header-only.webp", "RIFF-not-really");
    CountingProbe probe;
    const auto rotated = MakeEntry(folder / "portrait.jpg", std::nullopt, probe.function());
    ASSERT_TRUE(rotated);
    EXPECT_EQ(rotated->width, 1800.0f);
    EXPECT_EQ(rotated->height, 1200.0f);
    EXPECT_EQ(rotated->resolution, 72.0f);
    EXPECT_FALSE(rotated->parentFolderName);

    // A .webp the probe cannot read still enters, measured by libwebp (0 × 0 here).
    const auto webp = MakeEntry(folder / "header-only.webp", std::nullopt, probe.function());
    ASSERT_TRUE(webp);
    EXPECT_EQ(webp->width, 0.0f);
    EXPECT_EQ(webp->resolution, 72.0f);

    // The same file given twice gives two entries.
    bool byWidth = true;
    CountingHost host;
    EXPECT_EQ(CollectEntries({ folder / "portrait.jpg", folder / "portrait.jpg" }, true,
                  std::nullopt, byWidth, host, probe.function())
                  .size(),
        2u);
}

TEST(ImageListModel, LinksNeitherLoopNorRepeat)
{
    FolderFixture f;
    std::filesystem::create_directory_symlink(f.folder, f.folder / "s" / "back-to-top");
    std::filesystem::create_directory_symlink(f.folder / "s", f.folder / "again-s");
    CountingProbe probe;
    bool byWidth = true;
    CountingHost host;
    const auto entries
        = CollectEntries({ f.folder }, true, std::nullopt, byWidth, host, probe.function());
    // s/b.png is reachable as again-s/b.png too, but its folder is walked once.
    EXPECT_EQ(entries.size(), 2u);
}

TEST(ImageListModel, OrderOfANewBatchAndCancel)
{
    ScratchFolder folder;
    copyTestImage("formats/png/rgb.png", folder / "img10.png"); // 128 wide
    copyTestImage("formats/png/rgb-interlaced.png", folder / "img2.png"); // 32 wide
    copyTestImage("formats/jpeg/rgb-progressive.jpg", folder / "img1.jpg"); // 320 wide
    const std::vector<std::filesystem::path> files
        = { folder / "img10.png", folder / "img2.png", folder / "img1.jpg" };
    CountingProbe probe;
    bool byWidth = true;
    CountingHost host;
    const auto byName
        = CollectEntries(files, true, ListSortDescriptor { ListSortDescriptor::Key::Name, true },
            byWidth, host, probe.function());
    EXPECT_EQ(names(byName, folder.path()),
        (std::vector<std::string> { "img1.jpg", "img2.png", "img10.png" }));
    const auto bySize
        = CollectEntries(files, true, ListSortDescriptor { ListSortDescriptor::Key::Size, false },
            byWidth, host, probe.function());
    EXPECT_EQ(names(bySize, folder.path()),
        (std::vector<std::string> { "img1.jpg", "img10.png", "img2.png" }));
    EXPECT_FALSE(byWidth); // the next size sort uses the height

    // A cancel keeps what was found, in walk order, unsorted.
    CountingHost cancelling;
    cancelling.cancelAfterFound = 3 + 1; // the three given items, then one walked item
    ScratchFolder tree;
    for (const char* name : { "c.png", "a.png", "b.png" })
        copyTestImage("formats/png/rgb.png", tree / "f" / name);
    const auto partial = CollectEntries({ tree / "f", folder / "img10.png", folder / "img2.png" },
        true, ListSortDescriptor { ListSortDescriptor::Key::Name, false }, byWidth, cancelling,
        probe.function());
    EXPECT_EQ(names(partial, tree.path()), std::vector<std::string> { "f/a.png" });
    EXPECT_TRUE(cancelling.ended);
}

TEST(ImageListModel, InsertionAtAnIndex)
{
    const auto make = [](std::initializer_list<const char*> paths) {
        std::vector<ImageListEntry> list;
        for (const char* p : paths) {
            ImageListEntry e;
            e.imageURL = p;
            list.push_back(e);
        }
        return list;
    };
    auto list = make({ "/0", "/1", "/2", "/3", "/4" });
    EXPECT_EQ(InsertEntries(list, make({ "/x", "/y" }), 3), 5);
    EXPECT_EQ(list[3].imageURL, "/x");
    EXPECT_EQ(list[4].imageURL, "/y");
    EXPECT_EQ(list[5].imageURL, "/3");
    EXPECT_EQ(InsertEntries(list, make({ "/z" }), 99), 8);
    EXPECT_EQ(list.back().imageURL, "/z");
}

} // namespace
