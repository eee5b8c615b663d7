// SPDX-License-Identifier: GPL-3.0-or-later
#include "DestinationSetting.h"

#include "GeneralPreferences.h"
#include "PreferenceFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Converts a filesystem path to QString through its narrow string, which QString::fromStdString
// reads as UTF-8.
QString qpath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// Records every path passed to openFolder instead of opening anything, so tests can check which
// folders were asked for and how often.
class RecordingFolderHost : public DestinationFolderHost {
public:
    void openFolder(const QString& path) override { opened << path; }
    QStringList opened;
};

// A scratch folder with two sub-folders and a file, and a setting as at start-up.
class DestinationSettingTest : public ::testing::Test {
protected:
    // Builds the tree for each test: two folders, one with a space and a non-ASCII letter in its
    // name, and a one-byte file for the cases where a folder is required.
    void SetUp() override
    {
        std::filesystem::create_directories(m_scratch / "first");
        std::filesystem::create_directories(m_scratch / "second folder ü");
        QFile file(qpath(m_scratch / "photo.jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    QString first() const { return qpath(m_scratch / "first"); }
    QString second() const { return qpath(m_scratch / "second folder ü"); }
    QString file() const { return qpath(m_scratch / "photo.jpg"); }
    // A path inside the scratch folder that SetUp never creates.
    QString missing() const { return qpath(m_scratch / "gone"); }

    // The state with no destination: no path, no bookmark data, and both the check box and the
    // open button disabled.
    static void expectNoDestination(const DestinationSetting& setting)
    {
        EXPECT_FALSE(setting.destinationURL().has_value());
        EXPECT_FALSE(setting.destinationURLSecureData().has_value());
        EXPECT_FALSE(setting.useAsDestinationFolderCheckBox.enabled);
        EXPECT_FALSE(setting.openDestinationButton.enabled);
    }

    // Declared before setting, so the folder is created before the setting and destroyed after it.
    ScratchFolder m_scratch;
    DestinationSetting setting;
};

} // namespace

TEST_F(DestinationSettingTest, StartsWithoutDestination)
{
    expectNoDestination(setting);
    // At start, bookmarks are usable, drops are allowed, the path view uses box type 1 and the
    // text field is empty.
    EXPECT_TRUE(setting.canUseSecurityBookmarkURL);
    EXPECT_TRUE(setting.allowDragAndDrop());
    EXPECT_EQ(setting.destinationPathViewCntr.boxTypeOption, 1);
    EXPECT_TRUE(setting.destinationPathTextField.text.isEmpty());
}

TEST_F(DestinationSettingTest, ChosenFolderIsShownEnabledAndBookmarked)
{
    // Choosing a folder fills the text and tooltip, enables both controls and creates a bookmark
    // that resolves back to the same path.
    setting.SetDestinationURL(second());
    EXPECT_EQ(setting.destinationURL(), second());
    EXPECT_EQ(setting.destinationPathTextField.text, second());
    EXPECT_EQ(setting.destinationPathTextField.toolTip, second());
    EXPECT_TRUE(setting.useAsDestinationFolderCheckBox.enabled);
    EXPECT_TRUE(setting.openDestinationButton.enabled);
    ASSERT_TRUE(setting.destinationURLSecureData().has_value());
    EXPECT_EQ(ResolveFolderBookmark(*setting.destinationURLSecureData()), second());

    // At close the bookmark is written; at the next start it restores the same folder.
    QVariantMap dictionary;
    setting.storeDestinationURL(dictionary);
    ASSERT_TRUE(SavePreferenceFile(dictionary, QString::fromLatin1(kGeneralPreferenceFile)));
    const std::optional<QVariantMap> stored
        = LoadPreferenceFile(QString::fromLatin1(kGeneralPreferenceFile));
    ASSERT_TRUE(stored.has_value());
    DestinationSetting next;
    // The false argument is the stored state of the check box. Restore applies it as given and
    // enables the box because the folder resolves.
    next.restoreStoredPreferences(readDestinationURL(*stored), false);
    EXPECT_EQ(next.destinationURL(), second());
    EXPECT_EQ(next.destinationPathTextField.text, second());
    EXPECT_TRUE(next.openDestinationButton.enabled);
    EXPECT_FALSE(next.useAsDestinationFolderCheckBox.checked);
    EXPECT_TRUE(next.useAsDestinationFolderCheckBox.enabled);
}

TEST_F(DestinationSettingTest, RelativePathBecomesAbsolute)
{
    const QString previous = QDir::currentPath();
    // The working directory changes only for the call and is restored before any check, so a
    // failing expectation cannot leave later tests in the scratch folder.
    ASSERT_TRUE(QDir::setCurrent(qpath(m_scratch.path())));
    // The dot segments, the repeated folder and the trailing slash must all disappear, so the
    // result equals first() exactly.
    setting.SetDestinationURL(QStringLiteral("./first/../first/"));
    QDir::setCurrent(previous);
    EXPECT_EQ(setting.destinationURL(), first());
}

TEST_F(DestinationSettingTest, FailedChoiceLeavesNoneAndKeepsThePathText)
{
    // Each failed choice starts from a good destination, so the test sees that a bad path clears
    // it rather than merely setting nothing.
    for (const bool bookmarks : { true, false }) {
        for (const QString& bad : { file(), missing(), QString() }) {
            SCOPED_TRACE(
                testing::Message() << "bookmarks " << bookmarks << ", path " << bad.toStdString());
            setting.canUseSecurityBookmarkURL = bookmarks;
            setting.SetDestinationURL(first());
            ASSERT_TRUE(setting.destinationURL().has_value());
            setting.SetDestinationURL(bad);
            EXPECT_FALSE(setting.destinationURL().has_value());
            EXPECT_FALSE(setting.useAsDestinationFolderCheckBox.enabled);
            EXPECT_FALSE(setting.openDestinationButton.enabled);
            // The text field and tooltip keep the last good path even though the destination
            // itself is gone.
            EXPECT_EQ(setting.destinationPathTextField.text, first());
            EXPECT_EQ(setting.destinationPathTextField.toolTip, first());
            if (bookmarks) {
                // Checked only with bookmarks on; with them off no bookmark is made at all.
                EXPECT_FALSE(setting.destinationURLSecureData().has_value());
            }
        }
    }
}

TEST_F(DestinationSettingTest, DeletedFolderAtStartUp)
{
    // The bookmark is created while the folder still exists, because creating one for a missing
    // folder fails.
    const QByteArray bookmark = CreateFolderBookmark(first());
    ASSERT_FALSE(bookmark.isEmpty());
    std::filesystem::remove(m_scratch / "first");

    for (const bool stored : { true, false }) {
        SCOPED_TRACE(stored);
        DestinationSetting restored;
        // The bookmark still resolves to a path, but the folder check fails, so no destination is
        // set.
        restored.restoreStoredPreferences(bookmark, stored);
        expectNoDestination(restored);
        // The stored state of the box still applies, although it is disabled.
        EXPECT_EQ(restored.useAsDestinationFolderCheckBox.checked, stored);

        // The dictionary already holds the key, which shows that store removes a stale entry
        // rather than only skipping the write.
        QVariantMap dictionary { { preferenceKeyName(kDestinationURLKey), bookmark } };
        restored.storeDestinationURL(dictionary);
        EXPECT_FALSE(dictionary.contains(preferenceKeyName(kDestinationURLKey)))
            << "with no destination the key is left out, even when it was there before";
    }
}

TEST_F(DestinationSettingTest, WithoutBookmarksTheFolderIsNotRemembered)
{
    // With bookmarks off, the path still works for this session, but nothing is written at close.
    setting.canUseSecurityBookmarkURL = false;
    setting.SetDestinationURL(first());
    EXPECT_EQ(setting.destinationURL(), first());
    EXPECT_EQ(setting.destinationPathTextField.text, first());
    EXPECT_TRUE(setting.useAsDestinationFolderCheckBox.enabled);
    EXPECT_TRUE(setting.openDestinationButton.enabled);
    EXPECT_FALSE(setting.destinationURLSecureData().has_value());
    QVariantMap dictionary;
    setting.storeDestinationURL(dictionary);
    EXPECT_TRUE(dictionary.isEmpty());

    // A stored bookmark is not restored either.
    DestinationSetting restored;
    restored.canUseSecurityBookmarkURL = false;
    // Bookmark data is ignored when bookmarks are off, yet the stored checked state is still
    // applied.
    restored.restoreStoredPreferences(CreateFolderBookmark(second()), true);
    expectNoDestination(restored);
    EXPECT_TRUE(restored.useAsDestinationFolderCheckBox.checked);
}

TEST_F(DestinationSettingTest, SettingWithoutBookmarkLeavesHeldDataAlone)
{
    setting.SetDestinationURL(first());
    const std::optional<QByteArray> data = setting.destinationURLSecureData();
    ASSERT_TRUE(data.has_value());
    // This setter changes only the path; the bookmark data created for first stays.
    setting.SetDestinationURLWithoutSecurityBookmark(second());
    EXPECT_EQ(setting.destinationURL(), second());
    EXPECT_EQ(setting.destinationURLSecureData(), data);
}

TEST_F(DestinationSettingTest, GarbageBookmarkGivesNone)
{
    setting.SetDestinationURL(first());
    ASSERT_TRUE(setting.destinationURL().has_value());
    // These bytes are not a bookmark. The destination is cleared, and the text keeps the previous
    // path.
    setting.SetDestinationURLData(QByteArray("\x89PNG\r\n\x1a\n", 8));
    expectNoDestination(setting);
    EXPECT_EQ(setting.destinationPathTextField.text, first());
}

TEST(FolderBookmark, ResolvesOnlyWellFormedBlobs)
{
    ScratchFolder scratch;
    const QString folder = qpath(scratch.path());
    const QByteArray good = CreateFolderBookmark(folder);
    ASSERT_FALSE(good.isEmpty());
    EXPECT_EQ(ResolveFolderBookmark(good), folder);
    // A trailing "/./" in the path the bookmark is made from resolves to the plain folder path.
    EXPECT_EQ(ResolveFolderBookmark(CreateFolderBookmark(folder + QStringLiteral("/./"))), folder);
    // A bookmark still resolves when its folder is gone; the setting checks the folder.
    std::filesystem::create_directory(scratch / "line\nbreak");
    const QString odd = qpath(scratch / "line\nbreak");
    const QByteArray ofOdd = CreateFolderBookmark(odd);
    ASSERT_FALSE(ofOdd.isEmpty());
    std::filesystem::remove(scratch / "line\nbreak");
    EXPECT_EQ(ResolveFolderBookmark(ofOdd), odd);

    // Everything up to and including the first newline of a good bookmark, reused to build the
    // malformed ones.
    const QByteArray header = good.left(good.indexOf('\n') + 1);
    struct Case {
        const char* what;
        QByteArray blob;
    };
    // Every blob must resolve to nothing: no header or a wrong one, a header without its line end,
    // a relative path, bytes that are not UTF-8, an embedded NUL, a 5001-byte path, or binary
    // bytes.
    const Case cases[] = {
        { "empty", QByteArray() },
        { "header only", header },
        { "another version", QByteArray("kestrane-bookmark 2\n/tmp") },
        { "header without line end", QByteArray("kestrane-bookmark 1/tmp") },
        { "bare path", QByteArray("/tmp") },
        { "relative path", header + "tmp/folder" },
        { "invalid UTF-8", header + "/tmp/\xff\xfe" },
        { "NUL inside", header + QByteArray("/tmp\0/etc", 9) },
        { "path too long", header + "/" + QByteArray(5000, 'a') },
        { "binary junk", QByteArray("\x00\x01\x02\x03\xff", 5) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ResolveFolderBookmark(c.blob), std::nullopt);
    }

    // Creation returns an empty array for a folder that does not exist, for an empty path and for
    // a path ending in a NUL character.
    EXPECT_TRUE(CreateFolderBookmark(folder + QStringLiteral("/missing")).isEmpty());
    EXPECT_TRUE(CreateFolderBookmark(QString()).isEmpty());
    EXPECT_TRUE(CreateFolderBookmark(folder + QChar(0)).isEmpty());
}

TEST_F(DestinationSettingTest, DropRules)
{
    struct Case {
        const char* what;
        bool allowed;
        QStringList paths;
        FolderDropOperation expected;
    };
    // The drop gives Copy only when drops are allowed and the list has exactly one entry naming an
    // existing folder. Files, missing paths, empty paths, an empty list and two folders all give
    // None.
    const Case cases[] = {
        { "one folder", true, { first() }, FolderDropOperation::Copy },
        { "drops not allowed", false, { first() }, FolderDropOperation::None },
        { "no file names", true, {}, FolderDropOperation::None },
        { "two folders", true, { first(), second() }, FolderDropOperation::None },
        { "one file", true, { file() }, FolderDropOperation::None },
        { "missing path", true, { missing() }, FolderDropOperation::None },
        { "empty path", true, { QString() }, FolderDropOperation::None },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(draggingEnteredOrUpdated(c.allowed, c.paths), c.expected);
    }
    // The member version uses the setting's own drop permission, which is on at start.
    EXPECT_EQ(setting.draggingEnteredOrUpdated({ second() }), FolderDropOperation::Copy);
    EXPECT_EQ(setting.draggingEnteredOrUpdated({ first(), second() }), FolderDropOperation::None);
}

TEST_F(DestinationSettingTest, ConcludedDropSetsTheDestinationForBoxTypeOneOnly)
{
    // performDragOperation accepts the drop, but concluding it with an empty list leaves no
    // destination.
    EXPECT_TRUE(setting.performDragOperation());
    setting.concludeDragOperation({});
    expectNoDestination(setting);

    // With box type 2, neither a drop nor the watch-folder change action sets the destination.
    setting.destinationPathViewCntr.boxTypeOption = 2;
    setting.concludeDragOperation({ first() });
    expectNoDestination(setting);
    setting.WatchFolderPathChangeAction(first(), 0);
    expectNoDestination(setting);

    setting.destinationPathViewCntr.boxTypeOption = 1;
    setting.concludeDragOperation({ second() });
    EXPECT_EQ(setting.destinationURL(), second());
    EXPECT_TRUE(setting.destinationURLSecureData().has_value());
    EXPECT_TRUE(setting.openDestinationButton.enabled);
}

TEST_F(DestinationSettingTest, OpenDestinationFolder)
{
    RecordingFolderHost host;
    setting.OpenDestinationFolder(host);
    EXPECT_TRUE(host.opened.isEmpty());

    setting.SetDestinationURL(first());
    setting.OpenDestinationFolder(host);
    EXPECT_EQ(host.opened, QStringList { first() });

    // Choosing a missing folder clears the destination, so the second open request is ignored and
    // the list keeps its one entry.
    setting.SetDestinationURL(missing());
    setting.OpenDestinationFolder(host);
    EXPECT_EQ(host.opened.size(), 1) << "a lost destination is not opened";
}
