// SPDX-License-Identifier: GPL-3.0-or-later
// Which language the program speaks: the languages read from the environment as any Linux
// program reads them, the first of them that has a translation, Qt's own texts in the same
// language, and English for every text a translation lacks.

#include "Localization.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTranslator>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// Sets the locale variables for one scope (unset when empty) and puts them back after.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::map<std::string, std::string>& values)
    {
        // Each of the four variables is handled the same way: its old value and whether it was set
        // are saved, and it is then set from the map or unset, so a case sees only the variables
        // it lists.
        for (const char* name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" }) {
            m_saved[name] = qgetenv(name);
            // The flag is kept apart from the value because qgetenv gives an empty array both for
            // an unset variable and for one set to "", and the destructor must tell these apart.
            m_wasSet[name] = qEnvironmentVariableIsSet(name);
            const auto it = values.find(name);
            if (it == values.end())
                qunsetenv(name);
            else
                qputenv(name, QByteArray::fromStdString(it->second));
        }
    }
    ~ScopedEnvironment()
    {
        // Puts each variable back as it was before the constructor ran: set to its saved value, or
        // unset.
        for (const auto& [name, value] : m_saved) {
            if (m_wasSet[name])
                qputenv(name.c_str(), value);
            else
                qunsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, QByteArray> m_saved;
    std::map<std::string, bool> m_wasSet;
};

TEST(Localization, LanguagesAreReadAsTheCLibraryReadsThem)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
        QStringList languages;
    };
    // The expected lists show the rules the reader must keep. LANGUAGE entries come first, then
    // one entry from LC_ALL, LC_MESSAGES or LANG. The codeset and modifier are dropped, so
    // "fr_FR.UTF-8@euro" gives "fr_FR". An empty LC_ALL is passed over. A C or POSIX locale gives
    // no languages even when LANGUAGE is set.
    const Case cases[] = {
        { "nothing set", {}, {} },
        { "LANG", { { "LANG", "de_DE.UTF-8" } }, { "de_DE" } },
        { "LANGUAGE first", { { "LANGUAGE", "fr:de" }, { "LANG", "de_DE.UTF-8" } },
            { "fr", "de", "de_DE" } },
        { "LC_ALL over LANG", { { "LC_ALL", "fr_FR.UTF-8" }, { "LANG", "de_DE.UTF-8" } },
            { "fr_FR" } },
        { "LC_MESSAGES over LANG, modifier",
            { { "LC_MESSAGES", "fr_FR.UTF-8@euro" }, { "LANG", "de_DE.UTF-8" } }, { "fr_FR" } },
        { "empty LC_ALL is unset", { { "LC_ALL", "" }, { "LANG", "de_DE.UTF-8" } }, { "de_DE" } },
        { "C ignores LANGUAGE", { { "LANGUAGE", "de" }, { "LANG", "C.UTF-8" } }, {} },
        { "POSIX", { { "LC_ALL", "POSIX" }, { "LANG", "de_DE.UTF-8" } }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each case's environment is undone before the next case
        // starts.
        const ScopedEnvironment environment(c.environment);
        EXPECT_EQ(PreferredLanguages(), c.languages)
            << PreferredLanguages().join(u',').toStdString();
    }
}

// Installs the translations of a folder for some languages for one scope.
class ScopedTranslations {
public:
    // The scope owns the translators returned for the folder: the destructor removes each from the
    // application and deletes it.
    ScopedTranslations(const QString& folder, const QStringList& languages)
        : m_installed(InstallTranslationsFrom(folder, languages))
    {
    }
    ~ScopedTranslations()
    {
        for (QTranslator* translator : m_installed) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

private:
    QList<QTranslator*> m_installed;
};

TEST(Localization, TheFirstLanguageWithATranslationIsInstalledWithQtsOwn)
{
    struct Case {
        const char* name;
        QStringList languages;
        const char* fileMenu;
        bool qtTranslated;
    };
    // "fr_CA" finding French shows a match on the language part alone. "es" being skipped and
    // English winning over a later "de" show that only the first language with a translation
    // counts. When English is picked, Qt's own texts are not translated.
    const Case cases[] = {
        { "German", { "de_DE" }, "&Datei", true },
        { "French by its language", { "fr_CA" }, "&Fichier", true },
        { "a language without a translation is passed over", { "es", "fr" }, "&Fichier", true },
        { "English first wins", { "en_GB", "de" }, "&File", false },
        { "none", {}, "&File", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedTranslations translations(QStringLiteral(":/texts"), c.languages);
        EXPECT_EQ(qtTrId("FileMenuTitle"), QString::fromUtf8(c.fileMenu));
        // Qt's own translation is detected by whether Qt's "Cancel" text in the QPlatformTheme
        // context differs from its source text.
        EXPECT_EQ(
            QCoreApplication::translate("QPlatformTheme", "Cancel") != u"Cancel", c.qtTranslated);
    }
    // Checked after every scope has removed its translators: the menu title is again "&File".
    EXPECT_EQ(qtTrId("FileMenuTitle"), u"&File");
}

TEST(Localization, ATextMissingFromATranslationShowsInEnglish)
{
    ScratchFolder scratch;
    const QDir folder(QString::fromStdString(scratch.path().string()));
    // Both files go into one scratch folder, so the English file sits next to the German one that
    // InstallTranslationsFrom is given.
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/texts/kestrane_en.qm"),
        folder.filePath(QStringLiteral("kestrane_en.qm"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTRANE_PARTIAL_GERMAN),
        folder.filePath(QStringLiteral("kestrane_de.qm"))));
    const ScopedTranslations translations(folder.path(), { QStringLiteral("de_DE") });
    EXPECT_EQ(qtTrId("FileMenuTitle"), u"&Datei");
    // This text comes back in English while the first one is German, as the German file used here
    // is a partial one.
    EXPECT_EQ(qtTrId("EditMenuTitle"), u"&Edit");
}

} // namespace
