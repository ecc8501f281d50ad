// How page menu actions reach the object the page on show names, and when their items are enabled.

#include "MainWindowMainMenu.h"

#include "PageMenuTarget.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Carries one upload action only.
class UploadTarget : public QObject
{
    Q_OBJECT
public:
    // Counts the calls so that the first test can see that a forwarded action really ran, not just
    // that a target was returned.
    int uploads = 0;
    Q_INVOKABLE void clickUploadingToYouTube() { ++uploads; }
};

// Carries all three and says which of them it handles and enables.
class ValidatingTarget : public QObject, public PageMenuTarget
{
    Q_OBJECT
public:
    // The two answers are set apart from each other, so a test can build a target that says
    // enabled for an action it does not handle.
    bool care = true;
    bool enabled = true;
    Q_INVOKABLE void clickUploadingToYouTube() { }
    Q_INVOKABLE void clickUploadingToFacebook() { }
    Q_INVOKABLE void clickUploadingToVimeo() { }
    Q_INVOKABLE void clickSomethingElse() { }
    // The action name is ignored. The out parameter says whether the target handles the action,
    // and the return value says whether it is enabled.
    bool validateMenuItem(const QString &, bool *isCare) const override
    {
        *isCare = care;
        return enabled;
    }
};

} // namespace

TEST(MainWindowMainMenu, ForwardsOnlyListedActionsTheTargetCarries)
{
    // List equality compares order too, so moving a name in the menu list fails here as much as
    // adding or dropping one.
    EXPECT_EQ(MainWindowMainMenu::mainMenuActionNames(),
              (QStringList {u"clickUploadingToYouTube:"_s, u"clickUploadingToFacebook:"_s, u"clickUploadingToVimeo:"_s,
                            u"clickPauseMenuItem:"_s, u"clickResumeMenuItem:"_s, u"pauseAll:"_s, u"resumeAll:"_s,
                            u"clickRetryAllMenuItem:"_s, u"clickDeleteMenuItem:"_s, u"clickDeleteAllMenuItem:"_s}));
    UploadTarget upload;
    ValidatingTarget all;
    struct Case
    {
        QObject *target;
        QString action;
        QObject *expected;
    };
    const Case cases[] = {
        {&upload, u"clickUploadingToYouTube:"_s, &upload},
        {&upload, u"clickUploadingToVimeo:"_s, nullptr}, // listed, but the target lacks it
        {&all, u"clickUploadingToVimeo:"_s, &all},
        {&all, u"clickSomethingElse:"_s, nullptr}, // the target has it, but it is not a page action
        {nullptr, u"clickUploadingToYouTube:"_s, nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MainWindowMainMenu::forwardingTargetForSelector(c.target, c.action), c.expected)
            << c.action.toStdString();

    // The forwarded action reaches the target by the method name.
    QObject *target = MainWindowMainMenu::forwardingTargetForSelector(&upload, u"clickUploadingToYouTube:"_s);
    // Has to stop the test here, since the next step calls a method on this pointer.
    ASSERT_NE(target, nullptr);
    // The action ends in a colon but the invokable method does not, so methodName() has to drop it
    // or the call finds nothing. The temporary byte array lives until the full statement ends,
    // which keeps constData() valid during the call. Target and caller share a thread, so the call
    // runs at once and the count can be read straight after.
    QMetaObject::invokeMethod(target,
                              MainWindowMainMenu::methodName(u"clickUploadingToYouTube:"_s).toUtf8().constData());
    EXPECT_EQ(upload.uploads, 1);
}

TEST(MainWindowMainMenu, EnablingFollowsSheetTargetAndItsAnswer)
{
    UploadTarget plain;
    ValidatingTarget validating;
    const QString action = u"clickUploadingToYouTube:"_s;
    struct Case
    {
        const char *what;
        QObject *target;
        // care and enabled matter only in rows that use the validating target; the plain target
        // has no such answer to give.
        bool care, enabled, sheet;
        bool expected;
    };
    // The fifth and sixth rows each switch off one of the two answers, which shows that both are
    // needed. The sheet rows repeat an otherwise enabled case to show that the sheet alone
    // disables it.
    const Case cases[] = {
        {"a target without an opinion", &plain, true, true, false, true},
        {"a sheet on the window", &plain, true, true, true, false},
        {"no target", nullptr, true, true, false, false},
        {"handled and enabled", &validating, true, true, false, true},
        {"handled and disabled", &validating, true, false, false, false},
        {"enabled but not handled", &validating, false, true, false, false},
        {"handled, enabled, but a sheet", &validating, true, true, true, false},
    };
    for (const Case &c : cases) {
        validating.care = c.care;
        validating.enabled = c.enabled;
        EXPECT_EQ(MainWindowMainMenu::validateMenuItem(c.target, action, c.sheet), c.expected) << c.what;
    }
    // The last row left care and enabled true, and no sheet is passed, so the unlisted action name
    // is the one reason left for a refusal.
    EXPECT_FALSE(MainWindowMainMenu::validateMenuItem(&validating, u"clickSomethingElse:"_s, false));
}

#include "MainWindowMainMenuTest.moc"
