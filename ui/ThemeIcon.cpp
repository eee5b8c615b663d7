// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThemeIcon.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>

namespace {

// The one colour of the own toolbar drawings (see ui/icons/README.md).
constexpr char kDrawingGrey[] = "#3c3c3c";

} // namespace

QIcon InkedIcon(const QString& resource, const QColor& ink)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    // Each occurrence of the drawing grey in the SVG text becomes the ink's "#rrggbb" name; any
    // other colour in the file is left as it is.
    svg.replace(kDrawingGrey, ink.name(QColor::HexRgb).toLatin1());
    QIcon icon;
    for (const int size : { 16, 22, 24, 32, 48 }) {
        // Each size gets a new buffer and reader over the same recoloured text, since reading
        // consumes the device; sizes that fail to render are skipped, so the icon can end up null.
        QBuffer buffer(&svg);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "svg");
        reader.setScaledSize(QSize(size, size));
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QIcon ThemeIcon(const QStringList& names, const QString& resource, const QColor& ink)
{
    for (const QString& name : names) {
        // Names are tried in order and the first the theme has wins; the resource is read only
        // when none match.
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return InkedIcon(resource, ink);
}
