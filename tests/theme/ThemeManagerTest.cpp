/*
 * Checks how the shared theme manager switches themes, remembers the choice and keeps named
 * colours in step. The manager, the defaults and the named colours outlive a single test, so the
 * fixture puts them into a known dark state first. The tests then switch through apply(),
 * setTheme() or the stored identifier, and look at the notifications, the stored key and the
 * colours that result. A switch from another thread needs the main thread's event loop to finish
 * it, so that test pumps events itself.
 */
#include "ThemeManager.h"
#include "NotificationCenter.h"
#include "Theme.h"
#include "ThemeColor.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Gives each test a manager in the dark theme and defaults kept in a file of its own in the
// temporary folder.
class ThemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before the manager is touched, because setTheme() writes the identifier to the
        // standard defaults and must not reach the user's real ones.
        UserDefaults::installStandardForTesting(
            std::make_unique<UserDefaults>(QDir::temp().filePath(QStringLiteral("theme-test.conf"))));
        // The file name is fixed, so values from an earlier run could still be there; they are
        // cleared before the manager starts afresh.
        UserDefaults::standard().removePersistentDomain();
        ThemeManager::resetForTesting();
        // Named colours outlive a manager reset; bring them back to the default theme.
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
    }
    void TearDown() override { ThemeManager::resetForTesting(); }

    // Reads the identifier straight from the defaults, independent of what the manager holds in
    // memory.
    QString stored() const { return UserDefaults::standard().stringForKey(QStringLiteral("kUserDefaultsThemeKey")); }
};

// Alpha goes in as a fraction because QColor compares its stored 16-bit channels: 0.1 lies between
// 25 and 26 of 255, so an 8-bit alpha could not equal it.
QColor rgb(int r, int g, int b, qreal a = 1.0)
{
    QColor c(r, g, b);
    c.setAlphaF(float(a));
    return c;
}

} // namespace

TEST_F(ThemeTest, TheDefaultThemeIsTheSharedDarkTheme)
{
    // SetUp has already chosen dark explicitly; a second reset is needed to see what the manager
    // picks by itself.
    ThemeManager::resetForTesting();
    auto &m = ThemeManager::share();
    EXPECT_EQ(m.theme(), ThemeManager::darkTheme());
    EXPECT_EQ(m.theme()->identifier(), QStringLiteral("com.corvanta.ThemeKit.DarkTheme"));
    EXPECT_TRUE(m.theme()->isDark());
    ASSERT_EQ(m.themes().size(), 2);
    EXPECT_EQ(m.themes().at(0), ThemeManager::lightTheme());
    EXPECT_EQ(m.themes().at(1), ThemeManager::darkTheme());
    EXPECT_EQ(m.themeWithIdentifier(QStringLiteral("com.corvanta.ThemeKit.LightTheme")), ThemeManager::lightTheme());
    // An unknown identifier gives null, not the default theme; falling back is left to
    // applyLastOrDefaultTheme().
    EXPECT_EQ(m.themeWithIdentifier(QStringLiteral("nope")), nullptr);
}

TEST_F(ThemeTest, ASwitchPostsFourNotificationsInOrderWithTheThemeChangingBetween)
{
    auto &m = ThemeManager::share();
    auto &center = NotificationCenter::defaultCenter();
    QStringList seen;
    const void *lastObject = nullptr;
    // The tokens are kept until the test ends, so the four observers stay registered through the
    // three switches below.
    std::vector<ObserverToken> tokens;
    // One observer per name, registered with a null object, which lets posts about different theme
    // objects through.
    for (const char *name : {ThemeManager::kInternalWillChange, ThemeManager::kWillChange,
                             ThemeManager::kInternalDidChange, ThemeManager::kDidChange})
        tokens.push_back(center.addObserver(QString::fromLatin1(name), nullptr, [&](const Notification &n) {
            // Kept as a bare address: the notification's object is the new theme, not the manager.
            lastObject = n.object;
            // The theme is asked for at delivery, so each entry records both the order and whether
            // the switch had already happened.
            seen << n.name + QStringLiteral(":")
                    + (m.theme()->isDark() ? QStringLiteral("dark") : QStringLiteral("light"));
        }));
    ThemeManager::lightTheme()->apply();
    EXPECT_EQ(
        seen,
        (QStringList {QStringLiteral("kAppThemeInternalWillChange:dark"), QStringLiteral("kAppThemeWillChange:dark"),
                      QStringLiteral("kAppThemeInternalDidChange:light"), QStringLiteral("kAppThemeDidChange:light")}));
    EXPECT_EQ(lastObject, ThemeManager::lightTheme().get());
    EXPECT_EQ(stored(), QStringLiteral("com.corvanta.ThemeKit.LightTheme"));

    // The same object again: no notification, but the stored identifier is still put right.
    seen.clear();
    // Written behind the manager's back, so the stored value and the current theme disagree.
    UserDefaults::standard().setValue(QStringLiteral("kUserDefaultsThemeKey"), QStringLiteral("stale"));
    m.setTheme(ThemeManager::lightTheme());
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(stored(), QStringLiteral("com.corvanta.ThemeKit.LightTheme"));

    // A fresh object of the current kind is a different theme: the whole switch runs.
    auto fresh = Theme::lightTheme();
    // Theme::lightTheme() makes a new object with the same identifier as the shared one. Themes
    // are compared by identity, so this is not taken as a repeat.
    m.setTheme(fresh);
    EXPECT_EQ(seen.size(), 4);
    EXPECT_EQ(m.theme(), fresh);
    EXPECT_EQ(lastObject, fresh.get());
}

TEST_F(ThemeTest, ApplyLastOrDefaultFallsBackToDarkForUnknownIdentifiers)
{
    auto &m = ThemeManager::share();
    // Writing the key directly stands for a choice remembered from an earlier run.
    UserDefaults::standard().setValue(QStringLiteral("kUserDefaultsThemeKey"),
                                      QStringLiteral("com.corvanta.ThemeKit.LightTheme"));
    m.applyLastOrDefaultTheme();
    EXPECT_EQ(m.theme(), ThemeManager::lightTheme());
    UserDefaults::standard().setValue(QStringLiteral("kUserDefaultsThemeKey"), QStringLiteral("garbage"));
    m.applyLastOrDefaultTheme();
    EXPECT_EQ(m.theme(), ThemeManager::darkTheme());
    // The fallback also overwrites the unknown identifier, so the next start finds a valid one.
    EXPECT_EQ(stored(), QStringLiteral("com.corvanta.ThemeKit.DarkTheme"));
}

TEST_F(ThemeTest, ASwitchFromAWorkerThreadStoresAtOnceAndSwitchesOnTheMainThread)
{
    auto &m = ThemeManager::share();
    // Starts false and is set only by the observer, so the final check proves both that the
    // notification came and that it came on the main thread.
    bool onMain = false;
    auto token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ThemeManager::kDidChange), nullptr,
        [&](const Notification &) { onMain = QThread::currentThread() == qApp->thread(); });
    std::thread worker([&] { m.setTheme(ThemeManager::lightTheme()); });
    // Joining first makes the stored value certain to be written, and keeps the two threads from
    // touching the manager at once.
    worker.join();
    EXPECT_EQ(stored(), QStringLiteral("com.corvanta.ThemeKit.LightTheme"));
    EXPECT_TRUE(m.theme()->isDark()); // not yet: queued for the main thread
    // Delivers the queued switch; without it the theme would stay dark here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m.theme()->isDark());
    EXPECT_TRUE(onMain);
}

TEST_F(ThemeTest, ThemeAssetsAnswerByNameAndEachThemeHasItsSkinFolder)
{
    const auto dark = ThemeManager::darkTheme();
    const auto light = ThemeManager::lightTheme();
    // Only the end of the path is compared, as the start depends on where the resources lie.
    EXPECT_TRUE(dark->themeAsset(QStringLiteral("themeURL")).toString().endsWith(QStringLiteral("skins/dark.thm")));
    EXPECT_TRUE(light->themeAsset(QStringLiteral("themeURL")).toString().endsWith(QStringLiteral("skins/light.thm")));
    EXPECT_EQ(dark->themeAsset(QStringLiteral("identifier")).toString(), dark->identifier());
    EXPECT_FALSE(dark->themeAsset(QStringLiteral("noSuchAsset")).isValid());
    EXPECT_EQ(dark->themeAsset(QStringLiteral("metadataTblSplitColor")).value<QColor>(), rgb(70, 66, 67));
    // This asset belongs to the dark theme alone, so callers must expect an invalid variant from
    // the light one.
    EXPECT_FALSE(light->themeAsset(QStringLiteral("metadataTblSplitColor")).isValid());
}

TEST_F(ThemeTest, NamedColoursResolveInBothThemesAndFollowASwitch)
{
    // Holds a reference, not a copy: the same shared object is read before and after the switch,
    // which shows that it updates itself.
    struct Row
    {
        ThemeColor &color;
        QColor dark, light;
    };
    const Row rows[] = {
        {ThemeColor::headerBgColor(), rgb(55, 51, 52), rgb(254, 255, 255)},
        {ThemeColor::lineIndicatorBG1(), rgb(32, 198, 163, 0.6), rgb(240, 238, 248)},
        {ThemeColor::selectTextColor(), rgb(32, 198, 163), rgb(0, 112, 94)},
        {ThemeColor::openUsbHint_Color(), rgb(143, 143, 143), QColor::fromRgbF(0.572f, 0.572f, 0.572f)},
        {ThemeColor::mediaInfoboxLineColor(), rgb(0, 0, 0, 0.1), rgb(227, 228, 229)},
        {ThemeColor::mediaInfoboxColor(), QColor(Qt::transparent), rgb(227, 228, 229)},
        {ThemeColor::fullscreenPlayerOptionViewBGColor(), rgb(41, 41, 41, 0.8), rgb(41, 41, 41, 0.8)},
        {ThemeColor::gradientColorLow(), rgb(60, 56, 57), rgb(222, 223, 224)},
        {ThemeColor::dockTaskProgressColor(), rgb(32, 198, 163), rgb(0, 112, 94)},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.color.resolvedThemeColor(), r.dark) << r.color.themeColorSelector().toStdString();
    ThemeManager::lightTheme()->apply();
    // Read through the conversion to QColor this time, so both ways of getting at the value are
    // covered.
    for (const Row &r : rows)
        EXPECT_EQ(QColor(r.color), r.light) << r.color.themeColorSelector().toStdString();
    // This count has to be changed whenever a named colour is added or removed.
    EXPECT_EQ(ThemeColor::allNames().size(), 153);
}

TEST_F(ThemeTest, NamedColoursAreSharedPerNameAndSpace)
{
    // Addresses are compared here, since the rule is one shared object for each pair of name and
    // colour space.
    ThemeColor &a = ThemeColor::mainBGColor();
    EXPECT_EQ(&a, &ThemeColor::colorWithSelector(QStringLiteral("mainBGColor")));
    ThemeColor &rgbSpace = a.colorUsingColorSpace(ThemeColorSpace::GenericRGB);
    EXPECT_NE(&a, &rgbSpace);
    // The lookup by space name returns a pointer because it can fail, as the pattern space on the
    // next line does.
    EXPECT_EQ(&rgbSpace, a.colorUsingColorSpaceName(QStringLiteral("NSCalibratedRGBColorSpace")));
    EXPECT_EQ(a.colorUsingColorSpaceName(QStringLiteral("NSPatternColorSpace")), nullptr);
    // The grey space keeps the luminance.
    const QColor grey = a.colorUsingColorSpace(ThemeColorSpace::DeviceGray).resolvedThemeColor();
    EXPECT_EQ(grey.red(), grey.blue());
}

TEST_F(ThemeTest, DerivedPlainColoursKeepTheirValueAndUnknownNamesAreBlack)
{
    // The result is a plain QColor, a snapshot of the dark value with red 55, so the switch below
    // cannot reach it.
    const QColor faded = ThemeColor::mainBGColor().colorWithAlphaComponent(0.5);
    ThemeManager::lightTheme()->apply();
    EXPECT_EQ(faded.red(), 55);
    EXPECT_EQ(ThemeColor::colorWithSelector(QStringLiteral("noSuchColour")).resolvedThemeColor(), QColor(Qt::black));

    // Clearing the name keeps the last value through later switches.
    ThemeColor &c = ThemeColor::colorWithSelector(QStringLiteral("knobColor"), ThemeColorSpace::DeviceRGB);
    // The light theme is still in force from the switch above, hence its value.
    EXPECT_EQ(c.resolvedThemeColor(), rgb(0, 112, 94));
    c.setThemeColorSelector(QString());
    ThemeManager::darkTheme()->apply();
    EXPECT_EQ(c.resolvedThemeColor(), rgb(0, 112, 94));
    // Giving the name back resolves it at once in the current dark theme. It also restores the
    // shared object, which later users of this name and space would otherwise find detached.
    c.setThemeColorSelector(QStringLiteral("knobColor"));
    EXPECT_EQ(c.resolvedThemeColor(), rgb(255, 255, 255));
}
