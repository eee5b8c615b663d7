// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The desktop's Trash: a file that a run replaces is moved there, never deleted, so that the
// user (or an undo) can bring it back. A file on the volume of the user's data folder goes to
// $XDG_DATA_HOME/Trash; a file on another volume goes to that volume's own trash ($topdir/.Trash/
// $uid when the administrator made a shared .Trash, else $topdir/.Trash-$uid), because moving it
// to the home trash would mean copying it across volumes. Each trashed file gets an information
// file (info/NAME.trashinfo) with its original path and the deletion date, which file managers
// read to list and restore it.
//
// Plain C++ and POSIX: the batch uses it on its conversion threads. Any thread; no shared state.
// Every function returns false with a plain reason and changes nothing when it cannot do what it
// says.

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>

// A trashed file: where it came from and where it is now.
struct TrashEntry {
    std::filesystem::path original; // absolute
    std::filesystem::path file; // in the trash's files/ folder
    std::filesystem::path info; // the NAME.trashinfo in its info/ folder
};

// Where the trashes are. `current()` is the user's: $XDG_DATA_HOME/Trash (else
// ~/.local/share/Trash) and the real user id.
struct TrashPlaces {
    std::filesystem::path homeTrash;
    uid_t uid = 0;
    // When set, every file is taken to be on another volume whose top folder is this one (a
    // second volume is hard to come by where the tests run).
    std::filesystem::path volumeTop = {};
    // When set, the top folder of the mount that holds the file when the home trash, on the same
    // file system, cannot be reached by a rename from it (see MoveToTrash), instead of the one
    // that the mounts say.
    std::filesystem::path mountTop = {};
    // When set, places `file` at `target` in a trash in place of the link or rename: 0, or the
    // error (tests give EXDEV, as a bind mount does).
    std::function<int(const std::filesystem::path& file, const std::filesystem::path& target)> place
        = {};

    static TrashPlaces current();
};

// How the file reaches the trash. `Rename` moves it: its path is free afterwards. `Link` gives
// it a second name in the trash and leaves its path in place, so that a new file can then be
// renamed over it without the path ever going missing; on a file system without hard links it
// moves the file instead, and `linked` says which happened.
enum class TrashWay { Rename, Link };

// Moves (or links) `file`, which is anything but a folder, to the trash of its volume, making
// that trash when it does not exist yet. The name in the trash is the file's own, numbered
// ("photo 2.jpg") when taken. Never copies: a trash that cannot be reached by a rename on the
// file's own volume is a failure, and the file is left as it was. A folder mounted a second time
// (a bind mount) shares its file system with the home trash, but no rename crosses from one
// mount to another: when the home trash refuses the file so (EXDEV), the file goes to the trash
// at the top of its own mount instead.
bool MoveToTrash(const std::filesystem::path& file, TrashEntry& entry, std::string* reason,
    TrashWay way = TrashWay::Rename, bool* linked = nullptr,
    const TrashPlaces& places = TrashPlaces::current());

// Takes a linked entry back out of the trash (its file's other name is the original): removes
// the trash's name of the file, then its information file.
void DiscardTrashEntry(const TrashEntry& entry);

// Whether the trash still holds the entry: its file is there, and its information file names
// `entry.original`. False, with the reason, when the trash was emptied, lost the information
// file, or gave the name to another file since.
bool CheckTrashEntry(const TrashEntry& entry, std::string* reason);

// Moves a trashed file back to `entry.original` when nothing is there, and removes its
// information file. Fails, changing nothing, when CheckTrashEntry() fails or when the original
// path is taken.
bool RestoreFromTrash(const TrashEntry& entry, std::string* reason);

// The local time now, as a trash entry's DeletionDate holds it: YYYY-MM-DDThh:mm:ss.
std::string TrashDateNow();

// The information file's Path value: every byte but letters, digits, "-._~" and "/" as %XX.
std::string EncodeTrashPath(const std::string& path);
// Its reverse; false for a malformed escape.
bool DecodeTrashPath(const std::string& encoded, std::string& path);

// What an information file says: the decoded Path (absolute, or relative to the volume's top
// folder) and the DeletionDate as written. False when it cannot be read or is not one.
struct TrashInfo {
    std::string path;
    std::string deletionDate;
};
bool ReadTrashInfo(const std::filesystem::path& info, TrashInfo& contents, std::string* reason);
