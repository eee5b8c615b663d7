// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Showing files and folders in the user's file manager. Main thread.

#include <QString>

// Opens `folder` in the file manager (the desktop's handler for folders). False when there is
// no such folder or nothing could open it.
bool OpenFolderInFileManager(const QString& folder);

// Shows `file` selected in a file manager window, through the freedesktop FileManager1 service
// on the session bus when one is running or can be started; otherwise opens the file's folder.
bool RevealInFileManager(const QString& file);
