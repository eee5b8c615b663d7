// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window's layout as the user left it: its size and place, the sizes of the panes of
// each splitter and the widths of the list's columns. Stored in the general preference file and
// applied at the next launch.
//
// The file may have been edited by hand or damaged: every part is checked here before the
// window sees it, and a part that fails a check is dropped on its own (the window then keeps its
// laid-out size for it). The splitters and columns are kept as plain numbers, not as the
// toolkit's saved states, whose readers trust the counts they find. Main thread only.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <optional>

// The limits of what is read back; beyond them a part is dropped.
inline constexpr qsizetype kMaxWindowGeometryBytes = 4096;
inline constexpr qsizetype kMaxStoredSplitters = 16;
inline constexpr qsizetype kMaxSplitterNameLength = 128;
inline constexpr qsizetype kMaxStoredSizes = 64;
inline constexpr int kMaxStoredPixels = 1 << 16;

struct WindowLayout {
    // The window's saved geometry (QWidget::saveGeometry); empty for none. Its reader checks
    // its fields itself and only places the window on a screen that exists.
    QByteArray geometry;
    // The pane sizes of each splitter, by the splitter's object name.
    QMap<QString, QList<int>> splitterSizes;
    // The width of each column of the image list, in column order; empty for none.
    QList<int> listColumnWidths;

    bool isEmpty() const
    {
        return geometry.isEmpty() && splitterSizes.isEmpty() && listColumnWidths.isEmpty();
    }
    bool operator==(const WindowLayout&) const = default;
};

// The layout stored in `dictionary`, each part checked: the geometry must be data within
// kMaxWindowGeometryBytes; sizes must be arrays of 1 to kMaxStoredSizes integers from 0 to
// kMaxStoredPixels; at most kMaxStoredSplitters splitters with names of 1 to
// kMaxSplitterNameLength characters. A part that fails is left out; a splitter that fails is
// left out alone.
WindowLayout ReadWindowLayout(const QVariantMap& dictionary);

// Adds the non-empty parts of `layout` to `dictionary` under their keys.
void StoreWindowLayout(const WindowLayout& layout, QVariantMap& dictionary);
