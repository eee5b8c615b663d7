// SPDX-License-Identifier: GPL-3.0-or-later
#include "Localization.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

void InstallTranslations()
{
    // The English texts are built into the library; translations to other languages, when
    // shipped, sit beside them and take precedence.
    static QTranslator* english = nullptr;
    static QTranslator* local = nullptr;
    if (english)
        return;
    Q_INIT_RESOURCE(kestrane_texts);
    english = new QTranslator(QCoreApplication::instance());
    if (english->load(QStringLiteral(":/texts/kestrane_en.qm")))
        QCoreApplication::installTranslator(english);
    local = new QTranslator(QCoreApplication::instance());
    if (local->load(
            QLocale(), QStringLiteral("kestrane"), QStringLiteral("_"), QStringLiteral(":/texts")))
        QCoreApplication::installTranslator(local);
}
