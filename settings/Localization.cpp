// SPDX-License-Identifier: GPL-3.0-or-later
#include "Localization.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The locale that chooses the language of messages, read as the C library reads it.
QByteArray messagesLocale()
{
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// Under the C locale, Linux programs speak English and ignore LANGUAGE; Qt would not.
bool wantsEnglishOnly()
{
    const QByteArray locale = messagesLocale();
    return locale.isEmpty() || locale == "C" || locale == "POSIX" || locale.startsWith("C.");
}

} // namespace

void InstallTranslations()
{
    // English comes first and holds every text, so a text missing from a translation shows in
    // English, never as its id. The user's language is the first of QLocale's uiLanguages
    // (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG) that has a translation; Qt's own texts
    // (standard buttons, context menus, the file dialog) follow in the same language.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    Q_INIT_RESOURCE(kestrane_texts);
    QObject* owner = QCoreApplication::instance();
    auto* english = new QTranslator(owner);
    if (english->load(QStringLiteral(":/texts/kestrane_en.qm")))
        QCoreApplication::installTranslator(english);
    if (wantsEnglishOnly())
        return;
    auto* local = new QTranslator(owner);
    if (!local->load(QLocale::system(), QStringLiteral("kestrane"), QStringLiteral("_"),
            QStringLiteral(":/texts"))) {
        delete local;
        return;
    }
    const QString language = QLocale(local->language()).name().section(u'_', 0, 0);
    if (language == u"en") {
        delete local;
        return;
    }
    QCoreApplication::installTranslator(local);
    auto* qt = new QTranslator(owner);
    if (qt->load(QStringLiteral("qtbase_") + language,
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}
