// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Creating output files without ever leaving a partial one, and without replacing a file that is
// not to be replaced. An output is written into a temporary file of its own in the destination's
// folder and moved into place only when it is complete. Any thread; no shared state.

#include "ImageConversion.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Makes a new, empty temporary file in `folder`: hidden, with a short name (".kst-XXXXXX", so
// that any output name fits beside it), mode 0600, and a name no other file had. Its path goes to
// `temporary`. `extension` (the output's, such as ".jp2", at most 16 bytes; longer ones are left
// out) ends the name, so that whoever fills the file can tell from its name what to write.
bool CreateTemporaryFile(const std::filesystem::path& folder, std::filesystem::path& temporary,
    std::string* reason, const std::string& extension = {});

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
bool MoveTemporaryFileToFreeName(const std::filesystem::path& temporary,
    const std::filesystem::path& destination,
    const std::function<std::filesystem::path()>& nextFreeName, std::filesystem::path& written,
    std::string* reason);

// Writes `bytes` as the file `destination`. Normally a new temporary file beside it is filled
// and moved over `destination` (replacing a file there); with `fillDestination`, `destination`
// is itself a temporary file made by the caller, which is filled and left in place for the
// caller to move. On failure nothing is left behind by this call and an existing file at the
// destination is untouched.
bool CreateFileAtomically(const std::filesystem::path& destination,
    const std::vector<uint8_t>& bytes, const FileAttributes* attributes, std::string* reason,
    bool fillDestination = false);
