// SPDX-License-Identifier: GPL-3.0-or-later
// The settings tests run with the program's English texts installed, and with their own
// preference folder so that no test reads or writes the user's settings.

#include "Localization.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    InstallTranslations();
    QTemporaryDir configuration;
    if (!configuration.isValid())
        return 1;
    qputenv("KESTRANE_CONFIG_DIR", configuration.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
