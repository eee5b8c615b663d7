// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The remembered destination folder: the folder conversions write into without asking when the
// use-as-destination box is on. It is set with the folder chooser or by dropping one folder on
// the drop box, restored at start-up from the stored bookmark, and opened in the file manager.
//
// A bookmark is a data blob that resolves back to the folder's absolute path. On Linux any
// process may reach any folder it has permission for, so there is no access scope to start or
// stop; the order of the steps is kept all the same (the current destination is dropped before
// the new one is resolved, and a failed set leaves no destination).
//
// Main thread only. Nothing is shown or logged.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// A bookmark of the folder or file at `path`, made absolute and cleaned. Empty when `path` is
// empty, does not exist, holds a NUL character, or is longer than 4096 bytes in UTF-8.
//
// Format: the ASCII line "kestrane-bookmark 1\n" followed by the path in UTF-8, nothing else.
QByteArray CreateFolderBookmark(const QString& path);

// The absolute path held by a bookmark of CreateFolderBookmark, whether or not it still exists.
// None for anything else: another header or version, an empty, relative, oversized or
// non-UTF-8 path, or a path with a NUL character.
std::optional<QString> ResolveFolderBookmark(const QByteArray& bookmark);

// Opens a folder with the user's file manager.
class DestinationFolderHost {
public:
    virtual ~DestinationFolderHost() = default;
    virtual void openFolder(const QString& path) = 0;
};

// What a drag over the drop box may do.
enum class FolderDropOperation {
    None,
    Copy,
};

// Box types of the drop box: the kind of folder it sets.
inline constexpr int kDestinationFolderBoxType = 1;

// The drop rule: the copy operation when drops are allowed and `droppedPaths` holds exactly one
// path, of an existing folder; none otherwise (no file names, several, a file, a missing path).
FolderDropOperation draggingEnteredOrUpdated(bool allowed, const QStringList& droppedPaths);

// The destination setting and its controls. The view shows the state after each call.
class DestinationSetting {
public:
    struct TextField {
        QString text;
        QString toolTip;
    };
    struct CheckBox {
        bool checked = true;
        bool enabled = false;
    };
    struct Button {
        bool enabled = false;
    };
    // The drop box of the destination options view.
    struct DropBox {
        int boxTypeOption = kDestinationFolderBoxType;
    };

    // Shows the remembered path (text and tool tip); keeps its last text when the destination
    // is lost.
    TextField destinationPathTextField;
    // Enabled only while a folder is remembered; its state is stored as "UseAsDestinationFolder".
    CheckBox useAsDestinationFolderCheckBox;
    // Enabled only while a folder is remembered.
    Button openDestinationButton;
    DropBox destinationPathViewCntr;

    // Whether bookmarks are made, so that the folder is remembered across runs. Always available
    // on Linux; tests switch it off to follow the path without bookmarks.
    bool canUseSecurityBookmarkURL = true;

    // The remembered folder's absolute path, or none.
    const std::optional<QString>& destinationURL() const { return m_destinationURL; }
    // The bookmark of the remembered folder; none when there is no folder or it was set without
    // a bookmark.
    const std::optional<QByteArray>& destinationURLSecureData() const
    {
        return m_destinationURLSecureData;
    }

    // Sets the destination from a chosen folder: through a bookmark when bookmarks are used
    // (a bookmark that cannot be made leaves no destination), else from the path itself.
    void SetDestinationURL(const QString& folderPath);

    // Drops the current destination, then resolves `bookmark`; when it gives an existing folder,
    // that folder and the bookmark are held, the path is shown and the box and button are
    // enabled. Otherwise there is no destination, the box and button are disabled and the path
    // field keeps its text.
    void SetDestinationURLData(const QByteArray& bookmark);

    // As SetDestinationURLData without a bookmark: the held bookmark data is left untouched, so
    // the folder is not written to the preference file.
    void SetDestinationURLWithoutSecurityBookmark(const QString& folderPath);

    // Asks `host` to open the remembered folder; nothing without one.
    void OpenDestinationFolder(DestinationFolderHost& host) const;

    // Drops are always allowed.
    bool allowDragAndDrop() const { return true; }

    // The drop rule for this box (see the free function).
    FolderDropOperation draggingEnteredOrUpdated(const QStringList& droppedPaths) const;

    // Performing a drop always succeeds.
    bool performDragOperation() const { return true; }

    // Reports the first dropped path with the box's type; nothing without paths.
    void concludeDragOperation(const QStringList& droppedPaths);

    // A folder dropped on a box: box type 1 sets the destination from it; other types do nothing.
    void WatchFolderPathChangeAction(const QString& folderPath, int boxType);

    // Start-up: restores the remembered folder from the stored bookmark when there is one and
    // bookmarks are used, then sets the use-as-destination box to its stored state (which it
    // keeps even when the box ends up disabled).
    void restoreStoredPreferences(
        const std::optional<QByteArray>& destinationURLData, bool useAsDestinationFolder);

    // At close: writes the held bookmark as "DestinationURL", or removes that key when none is
    // held.
    void storeDestinationURL(QVariantMap& dictionary) const;

private:
    // Shows `path` and enables the controls when it is an existing folder; false otherwise.
    bool showWhenFolder(const QString& path);
    void updateEnabledStates();

    std::optional<QString> m_destinationURL;
    std::optional<QByteArray> m_destinationURLSecureData;
};
