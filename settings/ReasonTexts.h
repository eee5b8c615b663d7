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

struct UndoSummary;

// The reason in the user's language.
QString ReasonText(const std::string& reason);

// An undo's summary for the user, as DescribeUndo() lines, in the user's language: the journal's
// problem, or one line per file left alone ("path: reason"), then the totals.
QStringList UndoTexts(const UndoSummary& summary);

// A size as the lower layers write it ("812 bytes", "1.5 MB", "500 KiB") in the user's locale
// and words; the text as it is when it is no such size.
QString ByteSizeText(const std::string& size);
