// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowLayout.h"

#include "GeneralPreferences.h"

namespace {

// Sizes as stored: integers (or reals without a fraction, as a hand-edited file may hold)
// within the limits.
std::optional<QList<int>> readSizes(const QVariant& value)
{
    // Only a list counts here; a map, a string or a number under the key makes the part unusable,
    // and the caller then keeps its default for it.
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = value.toList();
    // An empty list is refused too, so any part that is read back holds at least one size; 65
    // entries exceed kMaxStoredSizes of 64 and drop the whole list, not just the surplus.
    if (list.isEmpty() || list.size() > kMaxStoredSizes)
        return std::nullopt;
    QList<int> sizes;
    sizes.reserve(list.size());
    for (const QVariant& item : list) {
        // Doubles are let through because a hand-edited file may hold 120.0; strings, booleans or
        // nested lists end the read of the whole list.
        if (item.typeId() != QMetaType::LongLong && item.typeId() != QMetaType::Int
            && item.typeId() != QMetaType::Double)
            return std::nullopt;
        const double number = item.toDouble();
        // The negated range test also rejects NaN, for which both comparisons are false, and
        // because of the short-circuit the cast only ever sees values within int; the second test
        // rejects fractions, so 120.0 passes as 120 and 120.5 drops the list.
        if (!(number >= 0 && number <= kMaxStoredPixels) || number != static_cast<int>(number))
            return std::nullopt;
        sizes << static_cast<int>(number);
    }
    return sizes;
}

QVariantList storedSizes(const QList<int>& sizes)
{
    QVariantList list;
    for (const int size : sizes)
        list << qlonglong(size);
    return list;
}

} // namespace

WindowLayout ReadWindowLayout(const QVariantMap& dictionary)
{
    WindowLayout layout;
    const QVariant geometry = dictionary.value(preferenceKeyName(kWindowGeometryKey));
    if (geometry.typeId() == QMetaType::QByteArray
        && geometry.toByteArray().size() <= kMaxWindowGeometryBytes)
        layout.geometry = geometry.toByteArray();

    const QVariant splitters = dictionary.value(preferenceKeyName(kWindowSplitterSizesKey));
    if (splitters.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = splitters.toMap();
        // More than kMaxStoredSplitters entries drops every splitter at once, not only the extra
        // ones.
        if (map.size() <= kMaxStoredSplitters) {
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                // A bad name skips just this splitter; the others still load, and a splitter whose
                // sizes fail is likewise left out alone.
                if (it.key().isEmpty() || it.key().size() > kMaxSplitterNameLength)
                    continue;
                if (const std::optional<QList<int>> sizes = readSizes(it.value()))
                    layout.splitterSizes.insert(it.key(), *sizes);
            }
        }
    }

    if (const std::optional<QList<int>> widths
        = readSizes(dictionary.value(preferenceKeyName(kImageListColumnWidthsKey))))
        layout.listColumnWidths = *widths;
    return layout;
}

void StoreWindowLayout(const WindowLayout& layout, QVariantMap& dictionary)
{
    // An empty part adds no key, and a missing key reads back as the same empty part, so store
    // then read keeps the layout equal.
    if (!layout.geometry.isEmpty())
        dictionary.insert(preferenceKeyName(kWindowGeometryKey), layout.geometry);
    if (!layout.splitterSizes.isEmpty()) {
        QVariantMap splitters;
        for (auto it = layout.splitterSizes.cbegin(); it != layout.splitterSizes.cend(); ++it)
            splitters.insert(it.key(), storedSizes(it.value()));
        dictionary.insert(preferenceKeyName(kWindowSplitterSizesKey), splitters);
    }
    if (!layout.listColumnWidths.isEmpty())
        dictionary.insert(
            preferenceKeyName(kImageListColumnWidthsKey), storedSizes(layout.listColumnWidths));
}
