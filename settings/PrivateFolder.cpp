// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <sys/stat.h>

namespace {

bool isFolder(const QByteArray& path)
{
    struct stat status { };
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

bool MakePrivateFolder(const QString& path, QString* reason)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    if (isFolder(QFile::encodeName(absolute)))
        return true;
    // From the top down, so that each folder is made inside one that exists.
    QString current;
    for (const QString& part : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current += QLatin1Char('/') + part;
        const QByteArray encoded = QFile::encodeName(current);
        if (::mkdir(encoded.constData(), S_IRWXU) == 0)
            continue;
        const int error = errno;
        // Already there (perhaps made by another launch at the same moment): fine if a folder.
        if (error == EEXIST && isFolder(encoded))
            continue;
        if (reason) {
            const QString why
                = error == EEXIST ? QStringLiteral("not a folder") : qt_error_string(error);
            *reason = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(current), why);
        }
        return false;
    }
    return true;
}
