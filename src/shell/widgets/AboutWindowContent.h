#pragma once

#include <QList>
#include <QString>

// What the About window shows of the application: its name, the bundle version of the information
// dictionary, its two web addresses and the open-source libraries it is built on with their licences.
// Kept apart from the window so that the window can be shown with any content in tests.
struct AboutWindowContent
{
    struct Library
    {
        QString name;
        QString licence;
    };

    QString name;
    QString version;
    QString homePageUrl;
    QString productPageUrl;
    QList<Library> libraries = openSourceLibraries();

    // The running application's name, its version (appVersion()) and Info.plist's "HomePageURL" and
    // "ProductPageURL" entries.
    static AboutWindowContent fromApplication();

    // The libraries the application links or runs, each with the licence it is used under here (the
    // distribution's builds: FFmpeg, libmpv and libdvdread come GPL-enabled).
    static QList<Library> openSourceLibraries();
};
