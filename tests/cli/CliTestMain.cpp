// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageConversion.h"
#include "Localization.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The command line's texts come from the program's translation, as in kestrane-resize itself.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!EngineInitialize(argv[0]))
        return 2;
    const QCoreApplication application(argc, argv);
    InstallTranslations();
    return RUN_ALL_TESTS();
}
