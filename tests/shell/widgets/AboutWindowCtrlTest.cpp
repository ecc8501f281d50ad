// The About window: its texts, its links (opened through the test opener, never a browser), its theme
// and the one window kept by its holder.

#include "AboutWindowCtrl.h"
#include "AboutWindowHolder.h"
#include "AppCommandLine.h"
#include "AppVersion.h"

#include "ControlAccessibility.h"
#include "LinkOpener.h"
#include "PlatformFunctions.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "ZQUrlLabel.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

AboutWindowContent sampleContent()
{
    return {QStringLiteral("Vantiqa"), QStringLiteral("2.5.1"), QStringLiteral("https://example.org/"),
            QStringLiteral("https://example.org/product")};
}

struct OpenedLinks
{
    OpenedLinks()
    {
        LinkOpener::setOpenerForTesting([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    ~OpenedLinks() { LinkOpener::setOpenerForTesting({}); }
    QList<QUrl> opened;
};

void clickText(ZQUrlLabel &link)
{
    const QRectF frame = link.textFrame();
    const QPoint at = frame.isEmpty() ? link.rect().center() : frame.center().toPoint();
    QTest::mouseClick(&link, Qt::LeftButton, {}, at);
}

QColor textColour(const QLabel &label)
{
    return label.palette().color(QPalette::WindowText);
}

} // namespace

TEST(AboutWindowCtrl, ShowsTheApplicationsTextsAndLinks)
{
    ControlAccessibility::install();
    AboutWindowCtrl window(sampleContent());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("About"));
    // Only the close box: no zoom or miniaturise.
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    EXPECT_EQ(window.brandField()->text(), QStringLiteral("Pelliqo"));
    EXPECT_EQ(window.brandField()->font().pixelSize(), 15);
    EXPECT_EQ(window.nameField()->text(), QStringLiteral("Vantiqa"));
    EXPECT_EQ(window.nameField()->font().pixelSize(), 24);
    EXPECT_EQ(window.versionField()->text(), QStringLiteral("Version: 2.5.1"));
    EXPECT_EQ(window.versionField()->font().pixelSize(), 12);
    // Keys without a text in the table show nothing, never the key itself.
    EXPECT_TRUE(window.learnMoreField()->text().isEmpty());
    EXPECT_TRUE(window.companyField()->text().isEmpty());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A screen reader meets a dialog named About, not a filler.
    QAccessibleInterface *whole = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->role(), QAccessible::Dialog);
    EXPECT_EQ(whole->text(QAccessible::Name), QStringLiteral("About"));
    EXPECT_FALSE(window.learnMoreField()->isVisible());
    for (ZQUrlLabel *link : {window.homePageLink(), window.productPageLink()}) {
        EXPECT_TRUE(link->isVisible());
        EXPECT_EQ(link->font().pixelSize(), 12);
        // Screen readers find the links by their text and can press them.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(link);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), link->text());
        ASSERT_NE(a->actionInterface(), nullptr);
        EXPECT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    EXPECT_EQ(window.homePageLink()->text(), QStringLiteral("Homepage"));
    EXPECT_EQ(window.productPageLink()->text(), QStringLiteral("Product Overview"));

    // A click on one link and the press action of the other open their addresses.
    OpenedLinks links;
    clickText(*window.homePageLink());
    QAccessible::queryAccessibleInterface(window.productPageLink())
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    // Actions run from the event loop, as an assistive tool's request would.
    ASSERT_TRUE(QTest::qWaitFor([&] { return links.opened.size() == 2; }, 2000));
    EXPECT_EQ(links.opened,
              (QList<QUrl> {QUrl(QStringLiteral("https://example.org/")),
                            QUrl(QStringLiteral("https://example.org/product"))}));
}

TEST(AboutWindowCtrl, MissingVersionAndAddressesShowNothing)
{
    AboutWindowCtrl window(AboutWindowContent {QStringLiteral("Vantiqa"), QString(), QString(), QString()});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.versionField()->text().isEmpty());
    // A link that would open nothing is not offered.
    EXPECT_FALSE(window.homePageLink()->isVisible());
    EXPECT_FALSE(window.productPageLink()->isVisible());
}

TEST(AboutWindowCtrl, ColoursFollowAThemeChangeWhileOpen)
{
    ThemeManager::resetForTesting();
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    QApplication::processEvents();
    AboutWindowCtrl window(sampleContent());
    window.show();
    const QColor darkText = ThemeColor::commonTextColor();
    const QColor darkBackground = ThemeColor::windowBackgroundColor();
    EXPECT_EQ(textColour(*window.nameField()), darkText);
    EXPECT_EQ(window.palette().color(QPalette::Window), darkBackground);

    ThemeManager::share().setTheme(ThemeManager::lightTheme());
    QApplication::processEvents();
    ASSERT_NE(QColor(ThemeColor::commonTextColor()), darkText);
    ASSERT_NE(QColor(ThemeColor::windowBackgroundColor()), darkBackground);
    for (QLabel *field : {window.brandField(), window.nameField(), window.versionField(), window.companyField(),
                          window.learnMoreField()})
        EXPECT_EQ(textColour(*field), QColor(ThemeColor::commonTextColor())) << field->text().toStdString();
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(ThemeColor::windowBackgroundColor()));
    for (ZQUrlLabel *link : {window.homePageLink(), window.productPageLink()}) {
        EXPECT_EQ(link->normalForegroundColor().resolve(), QColor(ThemeColor::orangeTextColor()));
        EXPECT_EQ(textColour(*link), QColor(ThemeColor::orangeTextColor()));
    }
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    QApplication::processEvents();
}

TEST(AboutWindowHolder, OpenedTwiceShowsTheSameWindow)
{
    AboutWindowHolder holder;
    EXPECT_EQ(holder.window(), nullptr);
    AboutWindowCtrl &first = holder.show();
    EXPECT_TRUE(first.isVisible());
    first.close();
    EXPECT_FALSE(first.isVisible());
    AboutWindowCtrl &second = holder.show();
    EXPECT_EQ(&first, &second);
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(second.nameField()->text(), QCoreApplication::applicationName());
    // The version is the one --version prints: the build's own, not a second one in the resources.
    EXPECT_EQ(AppCommandLine::versionText(), QStringLiteral("Vantiqa %1\n").arg(appVersion()));
    EXPECT_EQ(second.versionField()->text(), QStringLiteral("Version: ") + appVersion());
    EXPECT_FALSE(ValueForKeyInInfoPlist(QStringLiteral("CFBundleVersion")).isValid());
    EXPECT_FALSE(ValueForKeyInInfoPlist(QStringLiteral("CFBundleShortVersionString")).isValid());
}

TEST(AboutWindowHolder, EscapeClosesTheWindowWhereverTheFocusIsInIt)
{
    AboutWindowHolder holder;
    AboutWindowCtrl &window = holder.show();
    // Escape reaching the window itself, and Escape on a link inside it that has no use for the key.
    const std::function<QWidget *()> targets[]
        = {[&]() -> QWidget * { return &window; }, [&]() -> QWidget * { return window.homePageLink(); }};
    for (const auto &target : targets) {
        holder.show();
        ASSERT_TRUE(window.isVisible());
        QTest::keyClick(target(), Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible()) << target()->metaObject()->className();
    }
    // Other keys leave it open, and the holder brings the same window back.
    holder.show();
    QTest::keyClick(&window, Qt::Key_A);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(&holder.show(), &window);
}

TEST(AboutWindowCtrl, ListsTheOpenSourceLibrariesWithTheirLicences)
{
    AboutWindowCtrl window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.librariesTitleField()->isVisible());
    ASSERT_TRUE(window.librariesField()->isVisible());
    const QStringList lines = window.librariesField()->text().split(QLatin1Char('\n'));
    const QStringList expected {
        u"FFmpeg"_s,           u"Qt"_s,         u"libmpv"_s, u"SQLite"_s,        u"libplist"_s, u"TagLib"_s,
        u"libimobiledevice"_s, u"libdvdread"_s, u"giflib"_s, u"libimagequant"_s, u"yt-dlp"_s};
    ASSERT_EQ(lines.size(), expected.size()) << window.librariesField()->text().toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // "name — licence", and a licence is named for every library.
        const QStringList parts = lines.at(i).split(u" \u2014 "_s);
        ASSERT_EQ(parts.size(), 2) << lines.at(i).toStdString();
        EXPECT_EQ(parts.at(0), expected.at(i));
        EXPECT_FALSE(parts.at(1).trimmed().isEmpty()) << lines.at(i).toStdString();
    }
    // The whole list fits: the window grew to show it rather than cutting it off.
    EXPECT_GE(window.librariesField()->height(), window.librariesField()->sizeHint().height());
}
