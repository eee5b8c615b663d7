// SPDX-License-Identifier: GPL-3.0-or-later
#include "DestinationNaming.h"

#include "ImageConversion.h"
#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

void touch(const std::filesystem::path& file)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

// Each case pairs a folder with the exact message DestinationFolderProblem must return, and an
// empty reason means the folder is accepted as it is.
TEST(DestinationNaming, AFolderNoOutputCanGoIntoIsToldOnce)
{
    ScratchFolder root;
    touch(root / "file");
    std::filesystem::create_directories(root / "locked");
    // Owner keeps read and execute but loses write, so the folder can be listed and entered but
    // nothing can be created in it.
    std::filesystem::permissions(
        root / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool rootUser = ::geteuid() == 0; // root writes anywhere
    struct Case {
        std::filesystem::path folder;
        std::string reason;
    };
    // A path below a regular file reports that the folder does not exist rather than that it is
    // not a folder, and a 300-character name ends in the system's own error text after the colon.
    const Case cases[] = {
        { root.path(), "" },
        { root / "gone", "the destination folder does not exist: " + (root / "gone").string() },
        { root / "gone" / "deeper",
            "the destination folder does not exist: " + (root / "gone" / "deeper").string() },
        { root / "file", "the destination is not a folder: " + (root / "file").string() },
        { root / "file" / "below",
            "the destination folder does not exist: " + (root / "file" / "below").string() },
        { root / std::string(300, 'x'),
            "cannot use the destination folder " + (root / std::string(300, 'x')).string()
                + ": File name too long" },
        { root / "locked",
            rootUser ? ""
                     : "cannot use the destination folder " + (root / "locked").string()
                    + ": Permission denied" },
    };
    for (const Case& c : cases) {
        // The trace is cut to 200 characters so the 300-character case does not flood the failure
        // output.
        SCOPED_TRACE(c.folder.string().substr(0, 200));
        EXPECT_EQ(DestinationFolderProblem(c.folder), c.reason);
    }
    // Write access is given back, because a folder without write permission blocks removing
    // anything inside it.
    std::filesystem::permissions(root / "locked", std::filesystem::perms::owner_all);
}

// The source's path below its parent is repeated under the destination only when mirroring is on,
// a parent is given and the source really lies below it; every other case lands in the destination
// itself.
TEST(DestinationNaming, MirroredFolders)
{
    ScratchFolder root;
    const auto photos = root / "Photos";
    const auto out = root / "Out";
    std::filesystem::create_directories(out);
    struct Case {
        const char* name;
        std::filesystem::path source;
        std::optional<std::filesystem::path> parent;
        bool maintain;
        std::filesystem::path expected;
    };
    // In the dot-dot case, photos/a/../../.. resolves above the parent folder, so nothing is
    // mirrored even though the text begins with the parent's path.
    const Case cases[] = {
        { "sub-folders repeated", photos / "2019" / "Trip" / "x.jpg", photos, true,
            out / "2019" / "Trip" },
        { "directly in the added folder", photos / "y.jpg", photos, true, out },
        { "a trailing separator on the parent", photos / "2019" / "z.jpg", photos.string() + "/",
            true, out / "2019" },
        { "mirroring off", photos / "2019" / "Trip" / "x.jpg", photos, false, out },
        { "added one by one", photos / "2019" / "x.jpg", std::nullopt, true, out },
        { "not below its parent", root / "Elsewhere" / "x.jpg", photos, true, out },
        { "dot-dot cannot climb out", photos / "a" / ".." / ".." / ".." / "x.jpg", photos, true,
            out },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetDestinationFolderURL(c.source, out, c.parent, c.maintain), c.expected);
    }
    // Working out a mirrored folder also creates it, so Out/2019/Trip exists on disk after the
    // loop.
    EXPECT_TRUE(std::filesystem::is_directory(out / "2019" / "Trip"));

    // A folder that cannot be made sends the output to the destination itself.
    touch(out / "blocked");
    // A regular file named "blocked" now sits where the mirrored folder would go, so the folder
    // cannot be made.
    EXPECT_EQ(GetDestinationFolderURL(photos / "blocked" / "x.jpg", out, photos, true), out);
}

// With kImageTypeSameAsSource the source's extension is kept with its case, but raw, HEIC and
// extension-less sources get "jpg"; webp is kept, and an explicit type overrides the source.
TEST(DestinationNaming, ExtensionOfWhatTheFileHolds)
{
    struct Case {
        const char* source;
        int32_t type;
        const char* extension;
    };
    const Case cases[] = {
        { "/p/photo.JPG", kImageTypeSameAsSource, "JPG" },
        { "/p/scan.Tiff", kImageTypeSameAsSource, "Tiff" },
        { "/p/photo.cr2", kImageTypeSameAsSource, "jpg" },
        { "/p/x.heic", kImageTypeSameAsSource, "jpg" },
        { "/p/anim.webp", kImageTypeSameAsSource, "webp" },
        { "/p/noextension", kImageTypeSameAsSource, "jpg" },
        { "/p/photo.jpg", kImageTypePNG, "png" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(OutputExtension(c.source, c.type), c.extension);
    }
    EXPECT_EQ(GetImageExtension(kImageTypeSameAsSource), "");
    EXPECT_EQ(GetImageExtension(kImageTypeTIFF), "tif");
}

TEST(DestinationNaming, CollisionsAndOverwrite)
{
    ScratchFolder folder;
    const auto source = std::filesystem::path("/elsewhere/x.jpg");
    // An empty optional means no rename template, so the source's own name is used.
    const std::optional<RenameTemplate> keep;
    touch(folder / "x.jpg");
    // Taken names are skipped; names chosen earlier in the run are on disk and count as taken.
    const auto first
        = GetDestinationFileURL(source, folder.path(), keep, false, 1, NumberTypeNone, 0, false);
    // x.jpg already exists, so the name gets a space and a number before the extension.
    EXPECT_EQ(first, folder / "x 1.jpg");
    touch(first);
    EXPECT_EQ(
        GetDestinationFileURL(source, folder.path(), keep, false, 2, NumberTypeNone, 0, false),
        folder / "x 2.jpg");
    // Overwriting names the exact path.
    EXPECT_EQ(GetDestinationFileURL(source, folder.path(), keep, false, 1, NumberTypeNone, 0, true),
        folder / "x.jpg");
    // A raw file's output is JPEG, and named so.
    EXPECT_EQ(GetDestinationFileURL(
                  "/elsewhere/IMG_1.CR2", folder.path(), keep, false, 1, NumberTypeNone, 0, false),
        folder / "IMG_1.jpg");
    // A template, with the number.
    RenameSettings settings;
    // NumberTypeBefore places the number ahead of "Trip", and with leadingZeros 1 the number 3
    // becomes "03".
    settings.nameType = NameTypeNew;
    settings.firstText = "Trip";
    settings.numberType = NumberTypeBefore;
    settings.leadingZeros = 1;
    bool usesSourceName = false;
    int32_t position = 0;
    // Whether the template uses the source name, and where the number goes, come back through the
    // out parameters and are passed straight on to GetDestinationFileURL.
    const auto nameTemplate = CheckAndGetNewFileName(settings, &usesSourceName, &position);
    EXPECT_EQ(GetDestinationFileURL(
                  source, folder.path(), nameTemplate, usesSourceName, 3, position, 0, false),
        folder / "03Trip.jpg");
}

} // namespace
