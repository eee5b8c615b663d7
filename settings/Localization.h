// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's texts. Each text is looked up by its id with qtTrId(); its English wording is
// written beside the call as a `//%` comment and compiled into the English translation, which
// every program (window, command line, tests) installs before anything else.

class QCoreApplication;

// Installs the English texts and, when there is one, the translation for the user's language.
// Needs a QCoreApplication (or a subclass) to exist. Safe to call more than once.
void InstallTranslations();
