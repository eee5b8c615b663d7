// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Creating output files without ever leaving a partial one, and without replacing a file that is
// not to be replaced. An output is written into a temporary file of its own in the destination's
// folder and moved into place only when it is complete. Any thread; no shared state.

#include "ImageConversion.h"
#include "TemporaryFileLock.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Makes a new, empty temporary file in `folder`: hidden, with a short name (".kst-" and six
// letters or digits, so that any output name fits beside it), mode 0600, and a name no other
// file had. Its path goes to `temporary`. `extension` (the output's, such as ".jp2", at most 16
// bytes; longer ones are left out) ends the name, so that whoever fills the file can tell from its
// name what to write. With `lock`, the file is held as in use (TemporaryFileLock.h) until the
// lock is released: hold it until the file is moved into place or removed, or a later run may
// take the file for a leftover.
bool CreateTemporaryFile(const std::filesystem::path& folder, std::filesystem::path& temporary,
    std::string* reason, const std::string& extension = {}, TemporaryFileLock* lock = nullptr);

// Removes from `folder` the temporary files that runs of ours made and did not remove because
// they were killed (or the machine stopped), and no other file. A file goes only when all of
// these hold: its name is exactly ".kst-", six letters or digits, and nothing more or an
// extension of a dot and one to fifteen letters or digits (as CreateTemporaryFile names them);
// it is a regular file, not a link, of mode 0600 (as made; an output gets its own mode only in
// the instant before it is moved into place, and a run killed in that instant leaves a file that
// only its journal's undo removes), owned by the user running this; and no one holds it
// (TemporaryFileLock.h), so its run is gone. A file of the user's of such a
// name (".kst-x.jpg" is not) would have to match every one of these to go. A plan's temporary
// files (".kst-K-of-N-P-I.EXT") never match: the attempts of their share remove them. Returns
// how many were removed. Called on the run's thread before the run writes into `folder`.
size_t RemoveLeftoverTemporaryFiles(const std::filesystem::path& folder);

// Fills the existing regular file `file` (a temporary file made for the output) with `bytes`,
// flushes it to the disk and gives it the attributes. Nothing is created or moved; on failure
// the caller removes the file.
bool FillFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes,
    const FileAttributes* attributes, std::string* reason);

// Moves the complete `temporary` over `destination`. A regular file replaced there passes its
// permission bits on; a new file gets 0666 less the umask. On failure `temporary` is left for the
// caller to remove, and `destination` is untouched.
bool ReplaceWithTemporaryFile(const std::filesystem::path& temporary,
    const std::filesystem::path& destination, std::string* reason);

// Moves the complete `temporary` into place without ever replacing a file: at `destination` when
// its name is still free at that moment, otherwise at the next name that `nextFreeName` gives
// (called again while the names it gives are taken). The final path goes to `written`. The new
// file gets 0666 less the umask.
//
// The move is a rename that refuses to replace (RENAME_NOREPLACE). A file system that cannot do
// that gets a hard link and the removal of the temporary name, which refuses to replace too. On a
// file system that supports neither, the name is first claimed with an exclusive creation and
// the temporary file renamed over that claim: never another program's file is replaced; only a
// crash in the instant between the two leaves an empty file under the output's name.
// `beforeTry` is called with each name before the file is moved there (for the run's journal).
bool MoveTemporaryFileToFreeName(const std::filesystem::path& temporary,
    const std::filesystem::path& destination,
    const std::function<std::filesystem::path()>& nextFreeName, std::filesystem::path& written,
    std::string* reason,
    const std::function<void(const std::filesystem::path& target)>& beforeTry = {});

// Writes `bytes` as the file `destination`. Normally a new temporary file beside it is filled
// and moved over `destination` (replacing a file there); with `fillDestination`, `destination`
// is itself a temporary file made by the caller, which is filled and left in place for the
// caller to move. On failure nothing is left behind by this call and an existing file at the
// destination is untouched.
bool CreateFileAtomically(const std::filesystem::path& destination,
    const std::vector<uint8_t>& bytes, const FileAttributes* attributes, std::string* reason,
    bool fillDestination = false);
