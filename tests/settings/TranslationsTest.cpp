// SPDX-License-Identifier: GPL-3.0-or-later
// The translations against the texts of the sources: every text id the build gathered (from
// settings/, batch/, cli/, ui/ and app/) has a finished translation in each language, with the
// same placeholders as the English, and no translation file holds an id the sources no longer
// have. A failure lists every id at fault.

#include "TranslationFiles.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The messages of .ts files, by id; `duplicates` gets the ids found more than once.
QHash<QString, TranslationMessage> readTs(
    const QStringList& paths, QStringList* duplicates = nullptr)
{
    QStringList errors;
    auto messages = ReadTranslationFiles(paths, duplicates, &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    return messages;
}

// The placeholders of a text: %1 to %99, %n, each with or without L.
QStringList placeholders(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("%L?(\\d{1,2}|n)"));
    QStringList found;
    for (const auto& match : pattern.globalMatch(text))
        found << match.captured();
    found.sort();
    found.removeDuplicates();
    return found;
}

QStringList translationFiles(const QString& language)
{
    const QDir folder(QStringLiteral(KESTRANE_TRANSLATIONS_DIR));
    QStringList paths;
    for (const QString& name : folder.entryList({ QStringLiteral("*_%1.ts").arg(language) }))
        paths << folder.filePath(name);
    return paths;
}

// The languages the build compiles (translations/CMakeLists.txt).
std::vector<std::string> languages()
{
    std::vector<std::string> list;
    for (const QString& language : QStringLiteral(KESTRANE_LANGUAGES).split(u','))
        list.push_back(language.toStdString());
    return list;
}

class Translations : public testing::TestWithParam<std::string> { };

TEST_P(Translations, EveryTextHasAFinishedTranslationWithItsPlaceholders)
{
    const QString language = QString::fromStdString(GetParam());
    const auto english = readTs({ QStringLiteral(KESTRANE_ENGLISH_TS) });
    ASSERT_GT(english.size(), 100);
    const QStringList files = translationFiles(language);
    ASSERT_FALSE(files.isEmpty());
    QStringList duplicates;
    const auto translated = readTs(files, &duplicates);
    EXPECT_TRUE(duplicates.isEmpty())
        << "in more than one file: " << duplicates.join(u", ").toStdString();

    QStringList missing;
    QStringList unfinished;
    QStringList wrongPlaceholders;
    QStringList wrongForms;
    for (auto it = english.begin(); it != english.end(); ++it) {
        const auto found = translated.constFind(it.key());
        if (found == translated.end()) {
            missing << it.key();
            continue;
        }
        if (!found->finished || found->translations.isEmpty()
            || std::any_of(found->translations.begin(), found->translations.end(),
                [](const QString& text) { return text.trimmed().isEmpty(); }))
            unfinished << it.key();
        if (found->source != it->source)
            unfinished << it.key() + " (its English changed)";
        // German and French have a singular and a plural.
        if (it->numerus != found->numerus || (found->numerus && found->translations.size() != 2))
            wrongForms << it.key();
        for (const QString& text : found->translations) {
            if (placeholders(text) != placeholders(it->source))
                wrongPlaceholders << it.key() + ": " + text;
        }
    }
    QStringList stale;
    for (auto it = translated.begin(); it != translated.end(); ++it) {
        if (!english.contains(it.key()))
            stale << it.key();
    }
    for (QStringList* list : { &missing, &unfinished, &wrongPlaceholders, &wrongForms, &stale })
        list->sort();
    EXPECT_TRUE(missing.isEmpty())
        << missing.size() << " ids without a translation: " << missing.join(u", ").toStdString();
    EXPECT_TRUE(unfinished.isEmpty()) << "unfinished: " << unfinished.join(u", ").toStdString();
    EXPECT_TRUE(wrongPlaceholders.isEmpty()) << "placeholders differ from the English:\n"
                                             << wrongPlaceholders.join(u'\n').toStdString();
    EXPECT_TRUE(wrongForms.isEmpty()) << "plural forms: " << wrongForms.join(u", ").toStdString();
    EXPECT_TRUE(stale.isEmpty()) << "ids the sources no longer have: "
                                 << stale.join(u", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, Translations, testing::ValuesIn(languages()),
    [](const testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
