// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop window. Files named on the command line (or opened with the program from a file
// manager) are added to the list; when the window is already open, a new launch hands them to it
// and ends.

#include "Localization.h"
#include "MainWindow.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrane"));
    QApplication::setOrganizationDomain(QStringLiteral("kestrane.org"));
    QApplication::setApplicationVersion(QStringLiteral(KESTRANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.kestrane.resize"));
    InstallTranslations();

    QCommandLineParser parser;
    //% "Resizes many images at once."
    parser.setApplicationDescription(qtTrId("ApplicationDescription"));
    parser.addHelpOption();
    parser.addVersionOption();
    //% "Images and folders to add to the list."
    parser.addPositionalArgument(
        QStringLiteral("files"), qtTrId("FilesArgumentDescription"), QStringLiteral("[FILE…]"));
    parser.process(application);

    QStringList files;
    for (const QString& argument : parser.positionalArguments()) {
        // File managers may hand over file:// addresses.
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        if (!path.isEmpty())
            files << QFileInfo(path).absoluteFilePath();
    }

    SingleInstance instance;
    if (instance.handOff(files))
        return 0;
    // Two launches at once: the one that does not get to listen hands its files to the other.
    if (!instance.listen() && instance.handOff(files))
        return 0;

    MainWindow window;
    QObject::connect(
        &instance, &SingleInstance::filesOpened, &window, [&window](const QStringList& paths) {
            window.openFiles(paths);
            window.showNormal();
            window.raise();
            window.activateWindow();
        });
    window.show();
    if (!files.isEmpty())
        QTimer::singleShot(0, &window, [&window, files] { window.openFiles(files); });
    return QApplication::exec();
}
