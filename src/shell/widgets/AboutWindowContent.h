#pragma once

#include <QString>

// What the About window shows of the application: its name and version (from the application object)
// and the two web addresses of the information dictionary. Kept apart from the window so that the
// window can be shown with any content in tests.
struct AboutWindowContent
{
    QString name;
    QString version;
    QString homePageUrl;
    QString productPageUrl;

    // The running application's name and version and the "HomePageURL" and "ProductPageURL" entries.
    static AboutWindowContent fromApplication();
};
