// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's texts. Each text is looked up by its id with qtTrId(); its English wording is
// written beside the call as a `//%` comment and compiled into the English translation, which
// every program (window, command line, tests) installs before anything else.

#include <QList>
#include <QString>
#include <QStringList>

class QTranslator;

// The languages the user asked for, best first, read from the environment as the C library
// reads it: the list in LANGUAGE ("fr:de"), then the locale of LC_ALL, LC_MESSAGES or LANG (the
// first that is set), each without its encoding ("de_DE"). Empty under the C or POSIX locale,
// where Linux programs speak English and ignore LANGUAGE.
QStringList PreferredLanguages();

// Installs the English texts and, when there is one, the translation for the user's language
// (the first of PreferredLanguages() that has one; English when it comes first), with Qt's own
// translation for the same language. Needs a QCoreApplication (or a subclass) to exist. Safe to
// call more than once.
void InstallTranslations();

// The same from `folder` (kestrane_en.qm and kestrane_<language>.qm) for `languages`; returns
// the translators it installed, owned by the application, for a test to take away again.
QList<QTranslator*> InstallTranslationsFrom(const QString& folder, const QStringList& languages);
