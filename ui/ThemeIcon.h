// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Icons from the desktop's icon theme by their standard freedesktop names, with Kestrane's own
// drawings (ui/icons) where the theme has none of them.
//
// The own toolbar drawings are one-colour line art; they are drawn in the colour given (the
// palette's text colour), so that they stay visible on a dark toolbar as on a light one.
// Main thread.

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

// The first of `names` that the current theme has (empty names are skipped), else `resource`
// drawn in `ink`. A resource
// that cannot be read gives a null icon.
QIcon ThemeIcon(const QStringList& names, const QString& resource, const QColor& ink);

// The drawing `resource` (an SVG file whose strokes and fills use the drawings' grey) in `ink`,
// at the toolbar's and the menus' sizes.
QIcon InkedIcon(const QString& resource, const QColor& ink);
