// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Showing files and folders in the user's file manager, and which addresses may be opened.
// Main thread, except IsWebAddress (any thread).

#include <QString>

class QUrl;

// An http or https address with a host: the only kind of address taken from settings that is
// opened or fetched (another scheme could make the desktop run something).
bool IsWebAddress(const QUrl& url);

// Opens `folder` in the file manager (the desktop's handler for folders). False when there is
// no such folder or nothing could open it.
bool OpenFolderInFileManager(const QString& folder);

// Shows `file` selected in a file manager window, through the freedesktop FileManager1 service
// on the session bus when one is running or can be started; otherwise opens the file's folder.
bool RevealInFileManager(const QString& file);
