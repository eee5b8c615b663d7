// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The two preference files: the general settings ("%@-Pref.plist") and the resize presets
// ("%@-ResizePref.plist"), where "%@" stands for the bundle identifier. They live in the
// program's configuration folder: $KESTRANE_CONFIG_DIR when set, else
// $XDG_CONFIG_HOME/kestrane, else ~/.config/kestrane.
//
// A file holds one dictionary. In memory it is a QVariantMap whose values are:
//   integer  -> qlonglong      real -> double      boolean -> bool
//   string   -> QString        data -> QByteArray  date    -> QDateTime (UTC)
//   array    -> QVariantList   dictionary -> QVariantMap
// Reading accepts XML (UTF-8 or UTF-16) and binary property lists; writing is always XML,
// through a temporary file renamed into place, so a crash never leaves half a file.
// Main thread (or any one thread at a time); nothing is shown or logged.

#include <QString>
#include <QVariantMap>
#include <optional>

inline constexpr const char* kBundleIdentifier = "org.kestrane.resize";
inline constexpr const char* kGeneralPreferenceFile = "%@-Pref.plist";
inline constexpr const char* kPresetsPreferenceFile = "%@-ResizePref.plist";

// The folder of the preference files (not created here).
QString PreferencesFolderPath();

// The path of the file named by `nameTemplate` ("%@" replaced by the bundle identifier; the
// template is not a format string).
QString PreferenceFilePath(const QString& nameTemplate);

// The dictionary of the file, or none when the file (or its folder) is missing,
// or it is not a property list whose top level is a dictionary. Files larger than 16 MiB are
// not read.
std::optional<QVariantMap> LoadPreferenceFile(const QString& nameTemplate);

// Writes `dictionary` as an XML property list, creating the folder when needed (readable by its
// owner only). False when the folder or the file cannot be written, with the system's reason in
// `reason` when given; the previous file is then unchanged. Values of other types than those
// listed above are left out. Strings and keys are written without the characters XML 1.0 cannot
// hold (control characters other than tab, line feed and carriage return, U+FFFE, U+FFFF and
// unpaired surrogates), so that any XML reader can read the file.
bool SavePreferenceFile(
    const QVariantMap& dictionary, const QString& nameTemplate, QString* reason = nullptr);

// The same conversions on bytes, for tests and fuzzing. Reading refuses, as damaged, what fails
// the checks of PropertyListLimits.h, before libplist sees it; LoadPreferenceFile reads regular
// files only.
std::optional<QVariantMap> ParsePropertyList(const QByteArray& bytes);
QByteArray SerializePropertyList(const QVariantMap& dictionary);
