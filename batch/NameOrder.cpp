// SPDX-License-Identifier: GPL-3.0-or-later
#include "NameOrder.h"

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

QLocale collationLocale(const QLocale& locale)
{
    // Qt compares by code point in the C locale, ignoring the numeric mode.
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

} // namespace

NameSortKey::NameSortKey(QCollatorSortKey collated, std::string bytes)
    : m_collated(std::move(collated))
    , m_bytes(std::move(bytes))
{
}

int NameSortKey::compare(const NameSortKey& other) const
{
    if (const int collated = sign(m_collated.compare(other.m_collated)))
        return collated;
    return sign(m_bytes.compare(other.m_bytes));
}

NameCollator::NameCollator(const QLocale& locale)
    : m_collator(collationLocale(locale))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(true);
}

NameSortKey NameCollator::key(const std::string& name) const
{
    // Qt's collator asks ICU to normalise, so composed and decomposed forms get one key.
    return NameSortKey(m_collator.sortKey(QString::fromUtf8(name)), name);
}

int NameCollator::compare(const std::string& a, const std::string& b) const
{
    return key(a).compare(key(b));
}
