// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageListModel.h"

#include "ImageSource.h"
#include "TestSupport.h"

#include <QLocale>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Stands in for the walk's host and records its callbacks. beginAdding sets found to the count it
// is given, and each itemFound adds one to it. Once cancelAfterFound is nonzero and found reaches
// it, isCancelled answers true, which lets a test stop a walk part way through.
class CountingHost : public AddHost {
public:
    void beginAdding(int64_t found) override { this->found = found; }
    void itemFound() override
    {
        ++found;
        // With cancelAfterFound at 4, the itemFound call that takes found from 3 to 4 sets
        // cancelled; with it at 0 the check never fires.
        if (cancelAfterFound && found >= cancelAfterFound)
            cancelled = true;
    }
    void imageAdded() override { ++added; }
    void endAdding() override { ended = true; }
    void itemFailed(const std::filesystem::path& item, const std::string& reason) override
    {
        // Only the file name is kept, so an expected report does not depend on where the scratch
        // folder was made.
        failed.push_back(item.filename().string() + ": " + reason);
    }
    bool isCancelled() override { return cancelled; }

    std::vector<std::string> failed; // "name: reason"
    int64_t found = 0;
    int64_t added = 0;
    int64_t cancelAfterFound = 0;
    bool cancelled = false;
    bool ended = false;
};

// The engine's probe, counting the files it is asked about.
struct CountingProbe {
    // A multiset, so a file the probe is asked about twice is counted twice.
    std::multiset<std::string> asked;
    ImageProbe function()
    {
        // The lambda captures this, so the CountingProbe must outlive every walk that uses the
        // probe it returns; it records the name and then leaves the answer to ProbeInProcess.
        return [this](const std::filesystem::path& file, ImageSourceInfo& info) {
            asked.insert(file.filename().string());
            return ProbeInProcess(file, info);
        };
    }
};

void copyTestImage(const std::string& corpusFile, const std::filesystem::path& to)
{
    // copy_file does not create folders, so the parent chain is made first; overwrite_existing
    // lets a fixture copy onto a name twice.
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(
        testData(corpusFile), to, std::filesystem::copy_options::overwrite_existing);
}

void write(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the next line reads it.
    std::ofstream(file) << text;
}

std::vector<std::string> names(
    const std::vector<ImageListEntry>& entries, const std::filesystem::path& base)
{
    std::vector<std::string> result;
    // Names are made relative to `base`, so a file in a subfolder reads as "s/b.png".
    for (const auto& e : entries)
        result.push_back(e.imageURL.lexically_relative(base).string());
    return result;
}

// a.jpg, .hidden.jpg, notes.txt and s/b.png.
struct FolderFixture {
    ScratchFolder root;
    // Initialised from root, so this member must stay declared after root.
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

    // The flat walk passes false and only sees a.jpg; the subfolder s is not entered.
    CountingHost flat;
    EXPECT_EQ(
        names(CollectEntries({ f.folder }, false, std::nullopt, byWidth, flat, probe.function()),
            f.folder),
        std::vector<std::string> { "a.jpg" });
}

// A folder's images come in the order people read their names, in the user's language: the
// command line numbers them, and plans list them, in this order.
TEST(ImageListModel, FolderWalkOrderReadsNamesAsPeopleDo)
{
    ScratchFolder root;
    const std::filesystem::path folder = root / "f";
    // "Ärger" composed, "éclair" decomposed, as file systems may hold them.
    const std::vector<std::string> files = { "Zoo.png", "\xC3\x84rger.png",
        "e\xCC\x81"
        "clair.png",
        "img10.png", "img2.png", "B.png", "a.png" };
    for (const std::string& name : files)
        copyTestImage("formats/png/rgb.png", folder / name);
    // A subfolder sorts among the files by its own name. Under de_DE its image comes between
    // Ärger.png and B.png; under sv_SE, where Ä sorts after Z, it comes last.
    copyTestImage("formats/png/rgb.png", folder / "\xC3\x84sub" / "x.png");
    struct Case {
        const char* locale;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        { "de_DE",
            { "a.png", "\xC3\x84rger.png", "\xC3\x84sub/x.png", "B.png",
                "e\xCC\x81"
                "clair.png",
                "img2.png", "img10.png", "Zoo.png" } },
        { "sv_SE",
            { "a.png", "B.png",
                "e\xCC\x81"
                "clair.png",
                "img2.png", "img10.png", "Zoo.png", "\xC3\x84rger.png", "\xC3\x84sub/x.png" } },
    };
    // The default locale is saved and set back after the loop, so tests that run later see the one
    // they started with.
    const QLocale before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        CountingProbe probe;
        bool byWidth = true;
        CountingHost host;
        const auto entries
            = CollectEntries({ folder }, true, std::nullopt, byWidth, host, probe.function());
        EXPECT_EQ(names(entries, folder), c.order);
    }
    QLocale::setDefault(before);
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
    // Each case covers one way of deciding. Empty and missing files, and .pdf in either case, are
    // refused without probing. A known image extension such as .JPG is accepted on its name alone,
    // even over PNG bytes. An unknown extension such as .xyz is left to the probe.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Cleared for each case, so the count shows whether this call alone opened the file.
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
    // With std::nullopt no parent folder name is set; the entry's width, height and resolution
    // come from the probed file.
    const auto rotated = MakeEntry(folder / "portrait.jpg", std::nullopt, probe.function());
    ASSERT_TRUE(rotated);
    EXPECT_EQ(rotated->width, 1800.0f);
    EXPECT_EQ(rotated->height, 1200.0f);
    EXPECT_EQ(rotated->resolution, 72.0f);
    EXPECT_FALSE(rotated->parentFolderName);

    // A .webp the probe cannot read enters when libwebp reads its header, with its size; one
    // whose header libwebp does not take either is not an image, whatever its name (text that
    // says "WEBP" where a WebP file does fools the probe's own sniffing).
    const ImageProbe refusing
        = [](const std::filesystem::path&, ImageSourceInfo&) { return false; };
    copyTestImage("formats/webp/lossy.webp", folder / "libwebp-only.webp");
    const auto webp = MakeEntry(folder / "libwebp-only.webp", std::nullopt, refusing);
    ASSERT_TRUE(webp);
    EXPECT_EQ(webp->width, 100.0f);
    EXPECT_EQ(webp->resolution, 72.0f);
    copyTestImage("corrupt/not-really-webp.webp", folder / "json.webp");
    // Both non-images are refused whether or not the probe reads them.
    for (const char* notImage : { "header-only.webp", "json.webp" }) {
        SCOPED_TRACE(notImage);
        EXPECT_FALSE(MakeEntry(folder / notImage, std::nullopt, probe.function()));
        EXPECT_FALSE(MakeEntry(folder / notImage, std::nullopt, refusing));
    }

    // The same file given twice gives two entries.
    bool byWidth = true;
    CountingHost host;
    // Given files are not merged, unlike folders reached twice through links.
    EXPECT_EQ(CollectEntries({ folder / "portrait.jpg", folder / "portrait.jpg" }, true,
                  std::nullopt, byWidth, host, probe.function())
                  .size(),
        2u);
}

TEST(ImageListModel, LinksNeitherLoopNorRepeat)
{
    FolderFixture f;
    // One link points back at the top and one leads to s again. Without walking each folder once,
    // the first would never end and the second would give b.png twice.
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
    // Sorting by name reads digits as numbers, so img2 comes before img10.
    const auto byName
        = CollectEntries(files, true, ListSortDescriptor { ListSortDescriptor::Key::Name, true },
            byWidth, host, probe.function());
    EXPECT_EQ(names(byName, folder.path()),
        (std::vector<std::string> { "img1.jpg", "img2.png", "img10.png" }));
    // A descending size sort by width gives 320, 128, 32, that is img1, img10, img2.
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
    // The walk reaches f/a.png first by name order and cancels there, so the given img10.png and
    // img2.png are never added.
    const auto partial = CollectEntries({ tree / "f", folder / "img10.png", folder / "img2.png" },
        true, ListSortDescriptor { ListSortDescriptor::Key::Name, false }, byWidth, cancelling,
        probe.function());
    EXPECT_EQ(names(partial, tree.path()), std::vector<std::string> { "f/a.png" });
    EXPECT_TRUE(cancelling.ended);
}

// Runs `walk` in a child process as the user nobody when this one is root (root reads whatever
// the permission bits say), else here. What `walk` returns, or none when the privileges cannot
// be dropped.
std::optional<std::string> runUnprivileged(const std::function<std::string()>& walk)
{
    // Only root ignores permission bits; any other user can run the walk right here.
    if (::geteuid() != 0)
        return walk();
    // The pipe carries the child's report back to the parent.
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        constexpr uid_t kNobody = 65534;
        // Groups are cleared and the group id dropped before the user id, because once the user id
        // is no longer root the other two can no longer be changed.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0
            || ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(3);
        const std::string out = walk();
        const bool written = ::write(fds[1], out.data(), out.size()) == ssize_t(out.size());
        ::_exit(written ? 0 : 4);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A killed child, or one that could not drop privileges or write its report, gives nullopt,
    // and the caller skips the test.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

// What a walk added and what it reported as failed, one line each, in order.
std::string walkReport(const std::vector<std::filesystem::path>& given, bool recursive)
{
    // Any file is "an image" here: the test is about what can be read, not decoded.
    const ImageProbe anything = [](const std::filesystem::path&, ImageSourceInfo& info) {
        // A 1x1 image with hasImage set is enough for an entry; no file is opened.
        info.hasImage = true;
        info.pixelsWide = info.pixelsHigh = 1;
        return true;
    };
    bool byWidth = true;
    CountingHost host;
    std::string out;
    for (const auto& entry :
        CollectEntries(given, recursive, std::nullopt, byWidth, host, anything))
        out += "added " + entry.imageURL.filename().string() + "\n";
    // Failures are listed after all the additions, so the report's order is additions first, then
    // failures in the order the host got them.
    for (const auto& failure : host.failed)
        out += "failed " + failure + "\n";
    return out;
}

TEST(ImageListModel, FoldersAndFilesThatCannotBeReadAreFailures)
{
    ScratchFolder root;
    const std::filesystem::path in = root / "in";
    copyTestImage("formats/png/rgb.png", in / "a.png");
    copyTestImage("formats/png/rgb.png", in / "locked" / "b.png"); // no permission at all
    copyTestImage("formats/png/rgb.png", in / "listed" / "c.png"); // names only, no search
    copyTestImage("formats/png/rgb.png", in / "secret.png"); // unreadable file
    ::chmod((in / "locked").c_str(), 0);
    ::chmod((in / "listed").c_str(), 0444);
    ::chmod((in / "secret.png").c_str(), 0);

    const auto walked = runUnprivileged([&] {
        // in/gone.png does not exist, and the expected report has no line for it: a missing given
        // file is neither added nor failed.
        return walkReport({ in, in / "locked" / "b.png", in / "gone.png" }, true);
    });
    ::chmod((in / "locked").c_str(), 0755);
    ::chmod((in / "listed").c_str(), 0755);
    if (!walked)
        GTEST_SKIP() << "cannot drop root's privileges to check permissions";
    // The failures come in walk order. c.png fails inside listed, whose names can be read but not
    // opened; then come locked and secret.png, and last the b.png that was given directly.
    EXPECT_EQ(*walked,
        "added a.png\n"
        "failed c.png: could not be read: Permission denied\n"
        "failed locked: could not be read: Permission denied\n"
        "failed secret.png: could not be read: Permission denied\n"
        "failed b.png: could not be read: Permission denied\n");
}

// A chain of folders whose full path is longer than the system allows, made and removed one
// level at a time; `deep.png` at the bottom.
class TooDeepTree {
public:
    // Every level is made and opened through the descriptor of the one above it, because the full
    // path is too long to open by name.
    explicit TooDeepTree(const std::filesystem::path& top)
    {
        m_fds.push_back(::open(top.c_str(), O_DIRECTORY | O_CLOEXEC));
        // The loop ends when an open fails or the names would pass PATH_MAX plus 256 bytes. With
        // PATH_MAX 4096 it stops at 22 descriptors, the top and 21 levels of 201 bytes each, about
        // 4221 bytes.
        while (m_fds.back() >= 0 && m_fds.size() * (m_name.size() + 1) <= size_t(PATH_MAX) + 256) {
            ::mkdirat(m_fds.back(), m_name.c_str(), 0755);
            m_fds.push_back(::openat(m_fds.back(), m_name.c_str(), O_DIRECTORY | O_CLOEXEC));
        }
        const int file = ::openat(m_fds.back(), "deep.png", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        // ok is true only when deep.png was created and its byte written.
        ok = file >= 0 && ::write(file, "x", 1) == 1;
        ::close(file);
    }
    ~TooDeepTree()
    {
        ::unlinkat(m_fds.back(), "deep.png", 0);
        // The deepest level is removed first, since a folder must be empty to be removed; m_fds[i
        // - 1] is the folder that holds level i.
        for (size_t i = m_fds.size() - 1; i > 0; --i) {
            ::close(m_fds[i]);
            ::unlinkat(m_fds[i - 1], m_name.c_str(), AT_REMOVEDIR);
        }
        ::close(m_fds[0]);
    }
    bool ok = false;

private:
    // Each name stays well below the usual 255-byte limit on one name; only the whole path is too
    // long.
    std::string m_name = std::string(200, 'd');
    std::vector<int> m_fds;
};

TEST(ImageListModel, APathPastTheLengthLimitIsAFailure)
{
    ScratchFolder root;
    copyTestImage("formats/png/rgb.png", root / "top" / "a.png");
    TooDeepTree deep(root / "top");
    ASSERT_TRUE(deep.ok);
    const std::string report = walkReport({ root / "top" }, true);
    // rfind at position 0 tests for a prefix: a.png is added and the first failure is the top of
    // the chain.
    EXPECT_EQ(report.rfind("added a.png\nfailed ddd", 0), 0u) << report;
    EXPECT_NE(report.find(": could not be read: File name too long\n"), std::string::npos)
        << report;
    // deep.png lies past the failing level, so the walk never reaches it.
    EXPECT_EQ(report.find("deep.png"), std::string::npos) << report;

    // One given name of 5000 bytes is already too long for the system by itself.
    const std::string named = walkReport({ std::filesystem::path(std::string(5000, 'n')) }, true);
    EXPECT_NE(named.find("could not be read: File name too long"), std::string::npos) << named;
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
    // Inserting 2 entries at index 3 of 5 returns 5, the index just past the inserted ones.
    EXPECT_EQ(InsertEntries(list, make({ "/x", "/y" }), 3), 5);
    EXPECT_EQ(list[3].imageURL, "/x");
    EXPECT_EQ(list[4].imageURL, "/y");
    EXPECT_EQ(list[5].imageURL, "/3");
    // An index past the end appends: 99 into 7 entries puts /z at 7 and returns 8.
    EXPECT_EQ(InsertEntries(list, make({ "/z" }), 99), 8);
    EXPECT_EQ(list.back().imageURL, "/z");
}

} // namespace
