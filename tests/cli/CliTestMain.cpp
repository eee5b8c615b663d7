// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageConversion.h"
#include "Localization.h"

#include <QCoreApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// The command line's texts come from the program's translation, as in kestrane-resize itself.
// The tests read them in English whatever the language of whoever runs them (and so do the
// programs they start); the tests of other languages ask for theirs.
int main(int argc, char** argv)
{
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("LANGUAGE");
    ::testing::InitGoogleTest(&argc, argv);
    if (!EngineInitialize(argv[0]))
        return 2;
    const QCoreApplication application(argc, argv);
    InstallTranslations();
    return RUN_ALL_TESTS();
}
