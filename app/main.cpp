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
#include <string_view>

namespace {

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("kestrane"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("kestrane.org"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRANE_VERSION));
}

// The texts are looked up as the options are added: install the translations first.
void describeOptions(QCommandLineParser& parser)
{
    //% "Resizes many images at once."
    parser.setApplicationDescription(qtTrId("ApplicationDescription"));
    parser.addHelpOption();
    parser.addVersionOption();
    //% "Images and folders to add to the list."
    parser.addPositionalArgument(
        QStringLiteral("files"), qtTrId("FilesArgumentDescription"), QStringLiteral("[FILE…]"));
}

// --help and --version are answered without a display (for a terminal over ssh, and for the
// manual page made from them at build time). --help-all also lists the window system's options,
// which only the window's application knows, so it is left to that one.
bool asksForHelpOrVersion(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--")
            return false;
        if (argument == "-h" || argument == "--help" || argument == "-v" || argument == "--version")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (asksForHelpOrVersion(argc, argv)) {
        QCoreApplication application(argc, argv);
        nameApplication();
        InstallTranslations();
        QCommandLineParser parser;
        describeOptions(parser);
        // Prints the help or the version (or what is wrong with the options) and exits.
        parser.process(application);
        return 0;
    }

    QApplication application(argc, argv);
    nameApplication();
    QApplication::setDesktopFileName(QStringLiteral("org.kestrane.resize"));
    InstallTranslations();

    QCommandLineParser parser;
    describeOptions(parser);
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
