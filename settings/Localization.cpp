// SPDX-License-Identifier: GPL-3.0-or-later
#include "Localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

bool isCLocale(const QString& locale)
{
    return locale.isEmpty() || locale == u"C" || locale == u"POSIX" || locale.startsWith(u"C.");
}

// "de_DE.UTF-8@euro" → "de_DE".
QString withoutEncoding(QString locale)
{
    locale = locale.section(u'@', 0, 0);
    return locale.section(u'.', 0, 0);
}

QTranslator* install(const QString& path, QList<QTranslator*>& installed)
{
    // Only the file named: QTranslator::load() would go on to shorter names of its own.
    if (!QFileInfo::exists(path))
        return nullptr;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(path)) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    installed << translator;
    return translator;
}

} // namespace

QStringList PreferredLanguages()
{
    QString messages;
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        messages = qEnvironmentVariable(name);
        if (!messages.isEmpty())
            break;
    }
    if (isCLocale(messages))
        return {};
    QStringList languages;
    for (const QString& language : qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts))
        languages << withoutEncoding(language);
    languages << withoutEncoding(messages);
    languages.removeAll(QString());
    languages.removeDuplicates();
    return languages;
}

void InstallTranslations()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    Q_INIT_RESOURCE(kestrane_texts);
    InstallTranslationsFrom(QStringLiteral(":/texts"), PreferredLanguages());
}

QList<QTranslator*> InstallTranslationsFrom(const QString& folder, const QStringList& languages)
{
    // English comes first and holds every text, so a text missing from a translation shows in
    // English, never as its id; the translation installed after it is asked first.
    QList<QTranslator*> installed;
    const QDir texts(folder);
    install(texts.filePath(QStringLiteral("kestrane_en.qm")), installed);
    for (const QString& wanted : languages) {
        // "de_DE" takes kestrane_de_DE.qm, else kestrane_de.qm.
        const QString language = wanted.section(u'_', 0, 0);
        if (language == u"en")
            return installed;
        for (const QString& name : { wanted, language }) {
            if (!install(texts.filePath(QStringLiteral("kestrane_%1.qm").arg(name)), installed))
                continue;
            // Qt's own texts (standard buttons, context menus, the file dialog) in the same
            // language, when Qt's translations are installed.
            install(QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                        .filePath(QStringLiteral("qtbase_%1.qm").arg(language)),
                installed);
            return installed;
        }
    }
    return installed;
}
