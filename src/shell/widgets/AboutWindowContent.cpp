#include "AboutWindowContent.h"

#include "CommonFunUI.h"

#include <QCoreApplication>

AboutWindowContent AboutWindowContent::fromApplication()
{
    AboutWindowContent content;
    content.name = QCoreApplication::applicationName();
    content.version = QCoreApplication::applicationVersion();
    content.homePageUrl = CommonFunUI::mainBundleInfoForKey(QStringLiteral("HomePageURL")).toString();
    content.productPageUrl = CommonFunUI::mainBundleInfoForKey(QStringLiteral("ProductPageURL")).toString();
    return content;
}
