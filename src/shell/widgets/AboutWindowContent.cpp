/*
 * Gathers the running application's name, version and web addresses into one plain value, and
 * supplies the fixed table of libraries and licences that the same value carries by default.
 */
#include "AboutWindowContent.h"

#include "AppVersion.h"
#include "CommonFunUI.h"

#include <QCoreApplication>

AboutWindowContent AboutWindowContent::fromApplication()
{
    // Constructing the value already fills the libraries through that member's default
    // initializer, so only the four texts are set here.
    AboutWindowContent content;
    content.name = QCoreApplication::applicationName();
    content.version = appVersion();
    // toString() turns an invalid variant into an empty string, and the window hides a link whose
    // address is empty, so an entry without a value needs no special case here.
    content.homePageUrl = CommonFunUI::mainBundleInfoForKey(QStringLiteral("HomePageURL")).toString();
    content.productPageUrl = CommonFunUI::mainBundleInfoForKey(QStringLiteral("ProductPageURL")).toString();
    return content;
}

QList<AboutWindowContent::Library> AboutWindowContent::openSourceLibraries()
{
    // Names and licences are shown as they are: they are proper names, not texts to translate.
    return {
        {QStringLiteral("FFmpeg"), QStringLiteral("GNU GPL 2 or later (LGPL 2.1 or later sources)")},
        {QStringLiteral("Qt"), QStringLiteral("GNU LGPL 3")},
        {QStringLiteral("libmpv"), QStringLiteral("GNU GPL 2 or later")},
        {QStringLiteral("SQLite"), QStringLiteral("Public domain")},
        {QStringLiteral("libplist"), QStringLiteral("GNU LGPL 2.1 or later")},
        {QStringLiteral("TagLib"), QStringLiteral("GNU LGPL 2.1 or MPL 1.1")},
        {QStringLiteral("libimobiledevice"), QStringLiteral("GNU LGPL 2.1 or later")},
        {QStringLiteral("libdvdread"), QStringLiteral("GNU GPL 2 or later")},
        {QStringLiteral("giflib"), QStringLiteral("MIT")},
        {QStringLiteral("libimagequant"), QStringLiteral("GNU GPL 3 or later")},
        {QStringLiteral("yt-dlp"), QStringLiteral("The Unlicense (public domain)")},
    };
}
