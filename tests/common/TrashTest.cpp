// SPDX-License-Identifier: GPL-3.0-or-later
#include "Trash.h"

#include "BindMount.h"
#include "TestSupport.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TrashPlaces homePlaces(const ScratchFolder& folder)
{
    TrashPlaces places;
    places.homeTrash = folder / "data" / "Trash";
    places.uid = ::getuid();
    return places;
}

// The raw Path line of an information file.
std::string rawPathLine(const std::filesystem::path& info)
{
    std::ifstream in(info);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Path=", 0) == 0)
            return line;
    return {};
}

// What `gio trash --list` says with `dataHome` as the data folder: "trash:///NAME\tPATH" lines.
// The trash is listed by the desktop's file system service, which needs a session bus.
std::string gioTrashList(const std::filesystem::path& dataHome)
{
    const std::string command = "XDG_DATA_HOME='" + dataHome.string()
        + "' dbus-run-session -- gio trash --list 2>/dev/null";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::array<char, 4096> buffer {};
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        out += buffer.data();
    ::pclose(pipe);
    return out;
}

} // namespace

// Names that need escaping, names that are not UTF-8, the longest names, and one name trashed
// twice: each entry is a well-formed information file that names the original, file managers
// list it, and it comes back byte for byte.
TEST(Trash, EntriesAreWellFormedListedByTheDesktopAndRestored)
{
    struct Case {
        const char* folder;
        std::string name;
        std::string expectedTrashName;
    };
    const std::string longName = std::string(250, 'n') + ".jpg";
    const std::vector<Case> cases {
        { "a", "photo.jpg", "photo.jpg" },
        { "b", "photo.jpg", "photo 2.jpg" }, // the same name from another folder
        { "c", "photo.jpg", "photo 3.jpg" },
        { "a", "a b%#?&=+;.jpg", "a b%#?&=+;.jpg" },
        { "a", "été 東京 \t\\.png", "été 東京 \t\\.png" },
        { "a", "\xff\xfe not utf-8.jpg", "\xff\xfe not utf-8.jpg" },
        { "a", ".hidden", ".hidden" },
        { "a", "no extension", "no extension" },
        // NAME.trashinfo must be a valid name: the name is shortened, the extension kept.
        { "a", longName, std::string(241, 'n') + ".jpg" },
    };
    ScratchFolder folder;
    const TrashPlaces places = homePlaces(folder);
    std::vector<TrashEntry> entries;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = folder / c.folder / c.name;
        std::filesystem::create_directories(file.parent_path());
        writeContents(file, "bytes of " + std::to_string(i));
        TrashEntry entry;
        std::string reason;
        ASSERT_TRUE(MoveToTrash(file, entry, &reason, TrashWay::Rename, nullptr, places)) << reason;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
        EXPECT_EQ(entry.original, file);
        EXPECT_EQ(entry.file, places.homeTrash / "files" / c.expectedTrashName);
        EXPECT_EQ(entry.info, places.homeTrash / "info" / (c.expectedTrashName + ".trashinfo"));
        EXPECT_EQ(fileContents(entry.file), "bytes of " + std::to_string(i));

        const std::string info = fileContents(entry.info);
        EXPECT_EQ(info.rfind("[Trash Info]\n", 0), 0u) << info;
        EXPECT_TRUE(
            std::regex_match(rawPathLine(entry.info), std::regex("Path=/[A-Za-z0-9/%._~-]*")))
            << rawPathLine(entry.info);
        TrashInfo contents;
        ASSERT_TRUE(ReadTrashInfo(entry.info, contents, &reason)) << reason;
        EXPECT_EQ(contents.path, file.string());
        EXPECT_TRUE(std::regex_match(
            contents.deletionDate, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")))
            << contents.deletionDate;
        entries.push_back(entry);
    }
    struct stat info { };
    ASSERT_EQ(::stat(places.homeTrash.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const std::string listed = gioTrashList(folder / "data");
    for (const Case& c : cases) {
        const std::string original = (folder / c.folder / c.name).string();
        if (c.name.find('\xff') != std::string::npos || c.name.find('\t') != std::string::npos)
            continue; // printed in the tool's own escaped form
        EXPECT_NE(listed.find("\t" + original + "\n"), std::string::npos)
            << original << " not in:\n"
            << listed;
    }

    for (size_t i = 0; i < entries.size(); ++i) {
        std::string reason;
        ASSERT_TRUE(RestoreFromTrash(entries[i], &reason)) << reason;
        EXPECT_EQ(fileContents(entries[i].original), "bytes of " + std::to_string(i));
        EXPECT_FALSE(std::filesystem::exists(entries[i].info));
    }
}

// A file on another volume goes to that volume's trash, never across volumes: the shared .Trash
// only when it is a real folder with the sticky bit, else the user's own .Trash-$uid; paths
// recorded from the volume's top folder.
TEST(Trash, AVolumeKeepsItsOwnTrash)
{
    enum class Shared { None, Sticky, NotSticky, LinkToSticky, UserEntryIsAFile };
    struct Case {
        const char* name;
        Shared shared;
        bool trashTaken; // .Trash-$uid is a file: no trash can be made
        const char* expectedTrash; // relative to the top, "" when the file must stay
    };
    const std::string uid = std::to_string(::getuid());
    const Case cases[] = {
        { "no shared trash", Shared::None, false, ".Trash-" },
        { "shared sticky trash", Shared::Sticky, false, ".Trash/" },
        { "shared trash without the sticky bit", Shared::NotSticky, false, ".Trash-" },
        { "shared trash that is a link", Shared::LinkToSticky, false, ".Trash-" },
        { "user's shared entry is a file", Shared::UserEntryIsAFile, false, ".Trash-" },
        { "no trash can be made", Shared::None, true, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const std::filesystem::path top = folder / "volume";
        std::filesystem::create_directories(top / "photos" / "2026");
        const std::filesystem::path file = top / "photos" / "2026" / "a b.jpg";
        writeContents(file, "original");
        const std::filesystem::path sticky = folder / "sticky";
        switch (c.shared) {
        case Shared::None:
            break;
        case Shared::Sticky:
        case Shared::UserEntryIsAFile:
            std::filesystem::create_directory(top / ".Trash");
            ::chmod((top / ".Trash").c_str(), 01777);
            if (c.shared == Shared::UserEntryIsAFile)
                writeContents(top / ".Trash" / uid, "");
            break;
        case Shared::NotSticky:
            std::filesystem::create_directory(top / ".Trash");
            ::chmod((top / ".Trash").c_str(), 0777);
            break;
        case Shared::LinkToSticky:
            std::filesystem::create_directory(sticky);
            ::chmod(sticky.c_str(), 01777);
            std::filesystem::create_directory_symlink(sticky, top / ".Trash");
            break;
        }
        if (c.trashTaken)
            writeContents(top / (".Trash-" + uid), "");

        TrashPlaces places = homePlaces(folder);
        places.volumeTop = top;
        TrashEntry entry;
        std::string reason;
        const bool moved = MoveToTrash(file, entry, &reason, TrashWay::Rename, nullptr, places);
        EXPECT_FALSE(std::filesystem::exists(places.homeTrash)); // never the home trash
        if (std::string(c.expectedTrash).empty()) {
            EXPECT_FALSE(moved);
            EXPECT_NE(reason.find("no Trash can be made"), std::string::npos) << reason;
            EXPECT_EQ(fileContents(file), "original");
            continue;
        }
        ASSERT_TRUE(moved) << reason;
        const std::filesystem::path trash = top / (c.expectedTrash + uid);
        EXPECT_EQ(entry.file, trash / "files" / "a b.jpg");
        EXPECT_EQ(entry.info, trash / "info" / "a b.jpg.trashinfo");
        struct stat info { };
        ASSERT_EQ(::lstat(trash.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(rawPathLine(entry.info), "Path=photos/2026/a%20b.jpg");
        if (c.shared == Shared::LinkToSticky) {
            EXPECT_TRUE(std::filesystem::is_empty(sticky));
        }
        ASSERT_TRUE(RestoreFromTrash(entry, &reason)) << reason;
        EXPECT_EQ(fileContents(file), "original");
    }
}

// A file on the home trash's file system that no rename can take there (EXDEV: it is seen through
// a bind mount) goes to the trash at the top of its own mount, recorded from there; any other
// failure, or one of the mount's trash too, leaves the file where it was.
TEST(Trash, AFileThatCannotBeRenamedIntoTheHomeTrashGoesToItsMountsTrash)
{
    struct Case {
        const char* name;
        int homeError; // what linking into the home trash gives
        int mountError; // and into the mount's trash
        const char* expectedTrash; // relative to the mount's top; "" when the file stays
        const char* expectedReason;
    };
    const std::string uid = std::to_string(::getuid());
    const Case cases[] = {
        { "another mount of the same file system", EXDEV, 0, ".Trash-", "" },
        { "no way into either trash", EXDEV, EXDEV, "", "is on another volume" },
        { "refused for another reason", EACCES, 0, "", "Permission denied" },
        { "the home trash takes it", 0, 0, "home", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const std::filesystem::path top = folder / "mount";
        std::filesystem::create_directories(top / "photos");
        const std::filesystem::path file = top / "photos" / "a.jpg";
        writeContents(file, "original");
        TrashPlaces places = homePlaces(folder);
        places.mountTop = top;
        places.place = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
            const bool home = to.string().rfind(places.homeTrash.string(), 0) == 0;
            if (const int error = home ? c.homeError : c.mountError; error != 0)
                return error;
            return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
        };
        TrashEntry entry;
        std::string reason;
        const bool moved = MoveToTrash(file, entry, &reason, TrashWay::Link, nullptr, places);
        EXPECT_EQ(fileContents(file), "original");
        if (std::string(c.expectedTrash).empty()) {
            EXPECT_FALSE(moved);
            EXPECT_NE(reason.find(c.expectedReason), std::string::npos) << reason;
            EXPECT_TRUE(std::filesystem::is_empty(places.homeTrash / "info"));
            if (std::filesystem::exists(top / (".Trash-" + uid))) {
                EXPECT_TRUE(std::filesystem::is_empty(top / (".Trash-" + uid) / "info"));
            }
            continue;
        }
        ASSERT_TRUE(moved) << reason;
        if (std::string(c.expectedTrash) == "home") {
            EXPECT_EQ(entry.file, places.homeTrash / "files" / "a.jpg");
            EXPECT_FALSE(std::filesystem::exists(top / (".Trash-" + uid)));
            continue;
        }
        const std::filesystem::path trash = top / (c.expectedTrash + uid);
        EXPECT_EQ(entry.file, trash / "files" / "a.jpg");
        EXPECT_EQ(entry.info, trash / "info" / "a.jpg.trashinfo");
        EXPECT_EQ(rawPathLine(entry.info), "Path=photos/a.jpg");
        EXPECT_TRUE(std::filesystem::is_empty(places.homeTrash / "info")); // no claim left there
        std::filesystem::remove(file);
        ASSERT_TRUE(RestoreFromTrash(entry, &reason)) << reason;
        EXPECT_EQ(fileContents(file), "original");
    }
}

// The same with a real bind mount: a folder of the home trash's file system mounted a second
// time. The file, linked into its mount's trash, keeps its path; it comes back from there.
TEST(Trash, AFileSeenThroughABindMountGoesToTheMountsTrash)
{
    ScratchFolder folder;
    const std::filesystem::path shown = folder / "shown";
    const std::filesystem::path mount = folder / "mount";
    std::filesystem::create_directories(shown / "photos");
    const BindMount bound(shown, mount);
    if (!bound.error().empty())
        GTEST_SKIP() << bound.error();
    const std::filesystem::path file = mount / "photos" / "a.jpg";
    writeContents(file, "original");
    const TrashPlaces places = homePlaces(folder);
    TrashEntry entry;
    bool linked = false;
    std::string reason;
    ASSERT_TRUE(MoveToTrash(file, entry, &reason, TrashWay::Link, &linked, places)) << reason;
    EXPECT_TRUE(linked);
    const std::filesystem::path trash = mount / (".Trash-" + std::to_string(::getuid()));
    EXPECT_EQ(entry.file, trash / "files" / "a.jpg");
    EXPECT_EQ(rawPathLine(entry.info), "Path=photos/a.jpg");
    EXPECT_EQ(fileContents(file), "original");
    EXPECT_FALSE(std::filesystem::exists(places.homeTrash / "info" / "a.jpg.trashinfo"));
    std::filesystem::remove(file);
    ASSERT_TRUE(RestoreFromTrash(entry, &reason)) << reason;
    EXPECT_EQ(fileContents(file), "original");
    EXPECT_EQ(fileContents(shown / "photos" / "a.jpg"), "original");
}

// The home trash may be a link to a folder of the user's; without a trash there is no move: the
// file stays where it is, untouched.
TEST(Trash, TheHomeTrashMayBeALinkButWithoutATrashNothingMoves)
{
    {
        ScratchFolder folder;
        std::filesystem::create_directories(folder / "elsewhere");
        std::filesystem::create_directories(folder / "data");
        std::filesystem::create_directory_symlink(folder / "elsewhere", folder / "data" / "Trash");
        writeContents(folder / "photo.jpg", "original");
        TrashEntry entry;
        std::string reason;
        ASSERT_TRUE(MoveToTrash(
            folder / "photo.jpg", entry, &reason, TrashWay::Rename, nullptr, homePlaces(folder)))
            << reason;
        EXPECT_EQ(fileContents(folder / "elsewhere" / "files" / "photo.jpg"), "original");
    }

    ScratchFolder folder;
    writeContents(folder / "blocker", "a file where the data folder should be");
    TrashPlaces places = homePlaces(folder);
    places.homeTrash = folder / "blocker" / "Trash";
    writeContents(folder / "photo.jpg", "original");
    TrashEntry entry;
    std::string reason;
    EXPECT_FALSE(
        MoveToTrash(folder / "photo.jpg", entry, &reason, TrashWay::Rename, nullptr, places));
    EXPECT_NE(reason.find("Trash"), std::string::npos) << reason;
    EXPECT_EQ(fileContents(folder / "photo.jpg"), "original");

    std::filesystem::create_directory(folder / "a folder");
    EXPECT_FALSE(MoveToTrash(
        folder / "a folder", entry, &reason, TrashWay::Rename, nullptr, homePlaces(folder)));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a folder"));
    EXPECT_FALSE(
        MoveToTrash(folder / "missing", entry, &reason, TrashWay::Rename, nullptr, places));
}

// Linking leaves the path in place (for a new file to be renamed over it); a symbolic link is
// trashed itself, not what it points to; discarding takes the entry back out.
TEST(Trash, LinkingKeepsThePathAndDiscardingTakesTheEntryBack)
{
    ScratchFolder folder;
    const TrashPlaces places = homePlaces(folder);
    writeContents(folder / "photo.jpg", "original");
    std::filesystem::create_symlink(folder / "photo.jpg", folder / "link.jpg");
    TrashEntry entry;
    bool linked = false;
    std::string reason;
    ASSERT_TRUE(MoveToTrash(folder / "photo.jpg", entry, &reason, TrashWay::Link, &linked, places))
        << reason;
    EXPECT_TRUE(linked);
    EXPECT_EQ(fileContents(folder / "photo.jpg"), "original");
    EXPECT_EQ(fileContents(entry.file), "original");
    DiscardTrashEntry(entry);
    EXPECT_FALSE(std::filesystem::exists(entry.file));
    EXPECT_FALSE(std::filesystem::exists(entry.info));
    EXPECT_EQ(fileContents(folder / "photo.jpg"), "original");

    ASSERT_TRUE(MoveToTrash(folder / "link.jpg", entry, &reason, TrashWay::Link, &linked, places))
        << reason;
    EXPECT_TRUE(std::filesystem::is_symlink(entry.file));
    EXPECT_EQ(fileContents(folder / "photo.jpg"), "original");
}

// A file comes back only to a free path, and only when the trash still holds it under the
// information that the entry wrote.
TEST(Trash, RestoringNeverReplacesAndChecksTheEntry)
{
    ScratchFolder folder;
    const TrashPlaces places = homePlaces(folder);
    const auto trash = [&](const std::string& name, TrashEntry& entry) {
        writeContents(folder / name, "original " + name);
        std::string reason;
        ASSERT_TRUE(MoveToTrash(folder / name, entry, &reason, TrashWay::Rename, nullptr, places))
            << reason;
    };
    TrashEntry taken, emptied, reused;
    trash("taken.jpg", taken);
    trash("emptied.jpg", emptied);
    trash("reused.jpg", reused);
    writeContents(folder / "taken.jpg", "a newer file");
    std::filesystem::remove(emptied.file);
    std::filesystem::remove(emptied.info);
    // The trash was emptied and the name went to another file.
    writeContents(reused.info,
        "[Trash Info]\nPath=/elsewhere/reused.jpg\nDeletionDate=2020-01-01T00:00:00\n");

    std::string reason;
    EXPECT_FALSE(RestoreFromTrash(taken, &reason));
    EXPECT_NE(reason.find("another file is there"), std::string::npos) << reason;
    EXPECT_EQ(fileContents(folder / "taken.jpg"), "a newer file");
    EXPECT_EQ(fileContents(taken.file), "original taken.jpg");
    EXPECT_FALSE(RestoreFromTrash(emptied, &reason));
    EXPECT_NE(reason.find("no longer in the Trash"), std::string::npos) << reason;
    EXPECT_FALSE(RestoreFromTrash(reused, &reason));
    EXPECT_FALSE(std::filesystem::exists(folder / "reused.jpg"));
}

TEST(Trash, PathValuesEscapeEveryByteButTheSafeOnes)
{
    const std::pair<std::string, std::string> cases[] = {
        { "/a/b.jpg", "/a/b.jpg" },
        { "/a b/100%.jpg", "/a%20b/100%25.jpg" },
        { "/é", "/%C3%A9" },
        { "/\xff\n=#?", "/%FF%0A%3D%23%3F" },
        { "rel/-._~", "rel/-._~" },
    };
    for (const auto& [plain, encoded] : cases) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(EncodeTrashPath(plain), encoded);
        std::string decoded;
        ASSERT_TRUE(DecodeTrashPath(encoded, decoded));
        EXPECT_EQ(decoded, plain);
    }
    std::string decoded;
    EXPECT_TRUE(DecodeTrashPath("/%c3%a9", decoded));
    EXPECT_EQ(decoded, "/é");
    for (const char* broken : { "/a%", "/a%2", "/a%zz", "%" })
        EXPECT_FALSE(DecodeTrashPath(broken, decoded)) << broken;
}
