// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Failure reasons in the user's language. The engine, the batch, the worker and the shared file
// helpers have no Qt: they say why something failed in plain English sentences (see
// FailureReason.h). This is the one table that turns each of those sentences into a translated
// text where it is shown. Exact sentences map to a text; sentences that carry a path, a system
// message, a number or another reason map by their fixed words to a text with %1, %2...: paths
// and system messages are kept as they come (the C library translates its own messages), numbers
// and sizes are written the locale's way, and a reason inside a reason is translated in turn.
// A sentence the table does not know is shown as it is. Needs the program's translations
// (InstallTranslations()); any thread once they are installed.

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

struct UndoSummary;

// The reason in the user's language.
QString ReasonText(const std::string& reason);

// The same as UTF-8 bytes for a terminal, with the paths and names in it kept byte for byte as
// the file system has them (a name that is not UTF-8 stays the user's file's name).
std::string ReasonBytes(const std::string& reason);

// An undo's summary for the user, as DescribeUndo() lines, in the user's language: the journal's
// problem, or one line per file left alone ("path: reason"), then the totals.
QStringList UndoTexts(const UndoSummary& summary);

// The same as bytes for a terminal (see ReasonBytes()).
std::vector<std::string> UndoLines(const UndoSummary& summary);

// `text` (a translated text) with %1, %2... replaced by `values` in one pass, so that a value
// holding "%2" stays as it is, as bytes: paths and the user's words come out exactly as given,
// even when they are not UTF-8, except for control characters (see WithControlsShown()).
std::string FilledIn(const QString& text, const std::vector<std::string>& values);

// `text` (a path, a name, a reason) as a message shows it: control characters, which a terminal
// would act on or hide (the CR of a line from Windows, an escape sequence), are written as \r,
// \n, \t, \xHH or, for those of U+0080 to U+009F, \u00HH; every other byte stays as it is.
std::string WithControlsShown(std::string_view text);
