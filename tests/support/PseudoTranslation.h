// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A pseudo-language for tests: every text that goes through the program's translation comes
// out as its English wording between ⟦ and ⟧. A visible text without the marks was never
// translated (a literal, or a text put together out of pieces), and one that shows an id has
// no English wording. Install it after InstallTranslations(); it is asked first.

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

inline const QString kPseudoOpen = QStringLiteral("\u27e6");
inline const QString kPseudoClose = QStringLiteral("\u27e7");

class PseudoTranslation : public QTranslator {
public:
    PseudoTranslation() { m_loaded = m_english.load(QStringLiteral(":/texts/kestrane_en.qm")); }

    bool loaded() const { return m_loaded; }
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
        int n) const override
    {
        const QString english = m_english.translate(context, sourceText, disambiguation, n);
        if (english.isEmpty())
            return {};
        return kPseudoOpen + english + kPseudoClose;
    }

private:
    QTranslator m_english;
    bool m_loaded = false;
};

// Installs the pseudo-language over the program's own translations for as long as it lives.
class ScopedPseudoTranslation {
public:
    ScopedPseudoTranslation() { QCoreApplication::installTranslator(&m_translation); }
    ~ScopedPseudoTranslation() { QCoreApplication::removeTranslator(&m_translation); }
    ScopedPseudoTranslation(const ScopedPseudoTranslation&) = delete;
    ScopedPseudoTranslation& operator=(const ScopedPseudoTranslation&) = delete;

    bool loaded() const { return m_translation.loaded(); }

private:
    PseudoTranslation m_translation;
};
