// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The order of file names as people read them: by the user's language's alphabet ("Ärger"
// among the A's in German, after Z in Swedish), letter case aside, numbers by their value
// ("img2" before "img10"), and a name stored composed (NFC) or decomposed (NFD) in the same
// place. Names the alphabet calls equal ("Photo" and "photo", "img02" and "img2", a name in NFC
// and in NFD) are then ordered by their exact bytes, so that the order is total and the same on
// every run. Names are UTF-8 bytes as the file system holds them; a byte that is not UTF-8 reads
// as U+FFFD for the alphabet and counts by its value in the last step.
// Any thread; a NameCollator is used by one thread at a time.

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <string>
#include <vector>

// A name's place in the order, made once, so that sorting many names compares bytes only.
class NameSortKey {
public:
    // Negative, 0 (the same bytes) or positive.
    int compare(const NameSortKey& other) const;

private:
    friend class NameCollator;
    NameSortKey(QCollatorSortKey collated, std::string bytes);
    QCollatorSortKey m_collated;
    std::string m_bytes;
};

class NameCollator {
public:
    // The order of `locale`'s language; the C locale, which has no order for numbers within
    // names, sorts as English.
    explicit NameCollator(const QLocale& locale = QLocale());
    NameSortKey key(const std::string& name) const;
    // Negative when `a` comes first, 0 only for the same bytes.
    int compare(const std::string& a, const std::string& b) const;

private:
    QCollator m_collator;
};
