// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Making the program's own folders (the preference folder, the folder of the single-instance
// socket): every missing folder on the way is made readable by its owner only, so that what the
// program keeps there (the remembered destination, the socket other launches talk to) is not
// open to other users. Folders that exist already keep their permissions. Any thread.

#include <QString>

// Makes `path` and every missing folder above it, each with mode 0700 (less the umask). True
// when `path` is a folder afterwards (also when it was one already, or when another process
// made it meanwhile). Otherwise false, with the folder that could not be made and the system's
// reason in `reason` when given.
bool MakePrivateFolder(const QString& path, QString* reason = nullptr);
