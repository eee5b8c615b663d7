// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Showing files and folders in the user's file manager, and which addresses may be opened.
// Main thread, except IsWebAddress (any thread).

#include <QString>
#include <functional>

class QUrl;

// An http or https address with a host: the only kind of address taken from settings that is
// opened or fetched (another scheme could make the desktop run something).
bool IsWebAddress(const QUrl& url);

// Opens `folder` in the file manager (the desktop's handler for folders). False when there is
// no such folder or nothing could open it.
bool OpenFolderInFileManager(const QString& folder);

// What opens a folder: true when something took the request.
using FolderOpener = std::function<bool(const QString& folder)>;

// Shows `file` selected in a file manager window, through the freedesktop FileManager1 service
// on the session bus when one is running or can be started; otherwise opens the file's folder
// with `openFolder`. False when the file does not exist or the folder could not be opened. The
// service's answer is not waited for (a file manager that is starting up may take seconds): when
// it comes back as an error, the folder is opened with `openFolder` then, and `failed` is called
// (on the main thread) when that fails too.
bool RevealInFileManager(const QString& file,
    const FolderOpener& openFolder = OpenFolderInFileManager,
    const std::function<void()>& failed = {});
