// SPDX-License-Identifier: GPL-3.0-or-later
#include "DestinationSetting.h"

#include "GeneralPreferences.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

constexpr char kBookmarkHeader[] = "kestrane-bookmark 1\n";
// The size leaves out the NUL that sizeof counts, so exactly the visible header line with its
// newline is written and matched.
constexpr qsizetype kBookmarkHeaderSize = sizeof(kBookmarkHeader) - 1;
// The longest path the kernel accepts.
constexpr qsizetype kMaxBookmarkPathBytes = 4096;

// A file URL is absolute; a relative path is taken from the working folder.
QString absolutePath(const QString& path)
{
    // Empty or NUL-holding input gives an empty string, which every caller takes as no path;
    // CreateFolderBookmark then returns an empty bookmark.
    if (path.isEmpty() || path.contains(QChar(0)))
        return {};
    // cleanPath drops "." and ".." segments, repeated separators and a trailing separator:
    // "out/../shots/" from the working folder /home/u gives "/home/u/shots".
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isExistingFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QByteArray CreateFolderBookmark(const QString& path)
{
    const QString absolute = absolutePath(path);
    // Existence is tested only when the bookmark is made; ResolveFolderBookmark does not test it,
    // so a bookmark of a folder removed since is refused later by showWhenFolder.
    if (absolute.isEmpty() || !QFileInfo::exists(absolute))
        return {};
    const QByteArray encoded = absolute.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 2000 two-byte characters make 4000 bytes and
    // pass, 2049 make 4098 and fail.
    if (encoded.size() > kMaxBookmarkPathBytes)
        return {};
    // No terminator follows the path, because ResolveFolderBookmark takes every byte after the
    // header as the path.
    return QByteArray(kBookmarkHeader, kBookmarkHeaderSize) + encoded;
}

std::optional<QString> ResolveFolderBookmark(const QByteArray& bookmark)
{
    if (!bookmark.startsWith(QByteArrayView(kBookmarkHeader, kBookmarkHeaderSize)))
        return std::nullopt;
    // startsWith has just succeeded, so the slice is in range; a bookmark of the header alone
    // gives an empty view, refused on the next line.
    const QByteArrayView encoded = QByteArrayView(bookmark).sliced(kBookmarkHeaderSize);
    if (encoded.isEmpty() || encoded.size() > kMaxBookmarkPathBytes || encoded.contains('\0'))
        return std::nullopt;
    // Stateless makes a multi-byte sequence cut off at the end count as an error rather than being
    // held back for a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decoder.decode(encoded);
    if (decoder.hasError() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    return path;
}

FolderDropOperation draggingEnteredOrUpdated(bool allowed, const QStringList& droppedPaths)
{
    if (!allowed || droppedPaths.size() != 1 || !isExistingFolder(droppedPaths.front()))
        return FolderDropOperation::None;
    return FolderDropOperation::Copy;
}

void DestinationSetting::SetDestinationURL(const QString& folderPath)
{
    if (canUseSecurityBookmarkURL) {
        // An empty bookmark resolves to nothing, which leaves no destination as a failed
        // bookmark must.
        SetDestinationURLData(CreateFolderBookmark(folderPath));
        return;
    }
    SetDestinationURLWithoutSecurityBookmark(folderPath);
}

void DestinationSetting::SetDestinationURLData(const QByteArray& bookmark)
{
    // The current destination goes first, so that a failure below leaves none.
    m_destinationURL.reset();
    // Both are cleared before resolving, so a refused bookmark leaves neither a path nor an old
    // bookmark for storeDestinationURL to write.
    m_destinationURLSecureData.reset();

    const std::optional<QString> path = ResolveFolderBookmark(bookmark);
    // showWhenFolder both tests the folder and updates the text field; on failure the field keeps
    // its previous text.
    if (path && showWhenFolder(*path)) {
        m_destinationURL = *path;
        m_destinationURLSecureData = bookmark;
    }
    // Runs on either outcome, so the box and button follow whether a path is held.
    updateEnabledStates();
}

void DestinationSetting::SetDestinationURLWithoutSecurityBookmark(const QString& folderPath)
{
    m_destinationURL.reset();
    const QString path = absolutePath(folderPath);
    if (showWhenFolder(path))
        m_destinationURL = path;
    updateEnabledStates();
}

void DestinationSetting::OpenDestinationFolder(DestinationFolderHost& host) const
{
    if (m_destinationURL && !m_destinationURL->isEmpty())
        host.openFolder(*m_destinationURL);
}

FolderDropOperation DestinationSetting::draggingEnteredOrUpdated(
    const QStringList& droppedPaths) const
{
    // The :: selects the free function; unqualified, the name would find this member, which takes
    // one argument.
    return ::draggingEnteredOrUpdated(allowDragAndDrop(), droppedPaths);
}

void DestinationSetting::concludeDragOperation(const QStringList& droppedPaths)
{
    if (droppedPaths.isEmpty())
        return;
    // Only the first path is used; it is not tested here, but SetDestinationURL keeps nothing that
    // showWhenFolder refuses.
    WatchFolderPathChangeAction(droppedPaths.front(), destinationPathViewCntr.boxTypeOption);
}

void DestinationSetting::WatchFolderPathChangeAction(const QString& folderPath, int boxType)
{
    if (boxType == kDestinationFolderBoxType)
        SetDestinationURL(folderPath);
}

void DestinationSetting::restoreStoredPreferences(
    const std::optional<QByteArray>& destinationURLData, bool useAsDestinationFolder)
{
    // Without bookmarks, or with no stored data, the current destination stays as it is.
    if (canUseSecurityBookmarkURL && destinationURLData)
        SetDestinationURLData(*destinationURLData);
    // Set whatever the restore gave, so a disabled box still keeps the stored choice.
    useAsDestinationFolderCheckBox.checked = useAsDestinationFolder;
}

void DestinationSetting::storeDestinationURL(QVariantMap& dictionary) const
{
    const QString key = preferenceKeyName(kDestinationURLKey);
    // Only bookmark data is stored; a destination set from a bare path is not written, and
    // removing the key clears any older value.
    if (m_destinationURLSecureData)
        dictionary.insert(key, *m_destinationURLSecureData);
    else
        dictionary.remove(key);
}

bool DestinationSetting::showWhenFolder(const QString& path)
{
    if (!isExistingFolder(path))
        return false;
    destinationPathTextField.text = path;
    destinationPathTextField.toolTip = path;
    return true;
}

void DestinationSetting::updateEnabledStates()
{
    const bool held = m_destinationURL.has_value();
    useAsDestinationFolderCheckBox.enabled = held;
    openDestinationButton.enabled = held;
}
