/*
 * Keeps the chosen after-tasks code and spreads each new choice: to the settings, the analytics
 * sender, the signal and then the delegates. One table indexed by code supplies the menu, button,
 * commit and countdown texts, and a code outside it yields empty texts or the plain button. The
 * menu is only asked for by signals, so choosing comes back in through chooseTimeMode().
 */
#include "TimeSchedulerModel.h"

#include "HoverButtonSkinnable.h"
#include "Localizer.h"
#include "TimeSchedulerDelegate.h"
#include "UIManager.h"
#include "UIStyle.h"
#include "UserDefaults.h"

namespace {

struct CodeTexts
{
    const char *menuTitle;
    // Three slice names in one comma-separated string, handed on whole to UIStyle.
    const char *buttonSlices;
    const char *commitTitle;
    // Empty when the code has no countdown; countdownText() tests for that.
    const char *countdown;
};

// Indexed by code 1 to 4.
constexpr CodeTexts kCodes[] = {
    {"Do nothing", "Slice-picture-1134_,Slice-picture-1136_,Slice-picture-1138_", "", ""},
    {"Shutdown", "Slice-picture-1140_,Slice-picture-1142_,Slice-picture-1144_", "Shutdown Now",
     "Shutdown in %d seconds."},
    {"Sleep", "Slice-picture-1146_,Slice-picture-1148_,Slice-picture-1150_", "Sleep Now", "Sleep in %d seconds."},
    {"Quit", "Slice-picture-1152_,Slice-picture-1154_,Slice-picture-1156_", "Quit Now", "Quit %@ in %d seconds."},
};

const CodeTexts *textsOf(qint64 code)
{
    // Codes start at 1 and the table at 0, so Sleep (3) reads kCodes[2], while 0 and 5 give null.
    // The enum and the table must keep the same order and length.
    return code >= TimeSchedulerModel::DoNothing && code <= TimeSchedulerModel::Quit ? &kCodes[code - 1] : nullptr;
}

} // namespace

std::unique_ptr<TimeSchedulerModel> &TimeSchedulerModel::instance()
{
    // Held by pointer so that resetForTesting() can destroy it; references from share() taken
    // earlier dangle after that.
    static std::unique_ptr<TimeSchedulerModel> shared;
    return shared;
}

TimeSchedulerModel &TimeSchedulerModel::share()
{
    auto &shared = instance();
    if (!shared)
        shared.reset(new TimeSchedulerModel);
    return *shared;
}

void TimeSchedulerModel::resetForTesting()
{
    instance().reset();
}

void TimeSchedulerModel::chooseTimeMode(qint64 code)
{
    const CodeTexts *texts = textsOf(code);
    if (!texts)
        return;
    // Set before anyone is told, so a listener that calls timeMode() or setupTimeSchedulerUI()
    // sees the new choice.
    m_timeMode = code;
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setObject(QStringLiteral("TimeSchedulerMode"), code);
    // The label is stored in the language current at the time of the choice, while analytics below
    // gets the English title.
    defaults.setObject(QStringLiteral("TimeSchedulerModeLable"),
                       Localizer::string(QString::fromLatin1(texts->menuTitle)));
    defaults.synchronize();
    if (isCountedDown(code) && m_analytics)
        m_analytics(QStringLiteral("Toolbox"), QStringLiteral("Tast_Schedule"), QString::fromLatin1(texts->menuTitle),
                    0);
    Q_EMIT timeModeChanged(code);
    // A copy: a delegate may add another while being told.
    const auto delegates = m_delegates;
    for (const QPointer<QObject> &object : delegates) {
        // An object that is gone leaves a null pointer, and the cast also gives null for one that
        // does not implement the interface, so both are skipped.
        if (auto *delegate = dynamic_cast<TimeSchedulerDelegate *>(object.data()))
            delegate->timeSchedulerValueDidChange(*this);
    }
}

void TimeSchedulerModel::addDelegate(QObject *delegate)
{
    // Duplicates are not filtered: an object added twice is told twice.
    if (delegate)
        m_delegates.emplace_back(delegate);
}

void TimeSchedulerModel::showTimeScheduler(const QPoint &pointInMainWindow)
{
    Q_EMIT menuRequested(pointInMainWindow);
}

void TimeSchedulerModel::hiddenTimeSchedulerWindow()
{
    Q_EMIT menuHideRequested();
}

void TimeSchedulerModel::setupTimeSchedulerUI(HoverButtonSkinnable *button) const
{
    if (!button)
        return;
    if (const CodeTexts *texts = textsOf(m_timeMode)) {
        const auto style = UIStyle::styleWithSliceToolTip(QString::fromLatin1(texts->buttonSlices),
                                                          Localizer::string(QString::fromLatin1(texts->menuTitle)));
        if (style) {
            UIManager::setupHoverButtonThemeInMainStyle(button, &*style);
            return;
        }
    }
    // Reached for NothingChosen and when no style was found. The tool tip is cleared as well, so a
    // button that showed a choice before does not keep its text.
    button->setDrawMode(0);
    button->setImageName(QStringLiteral("MainSlice"));
    button->setNormalSliceName(QStringLiteral("Slice-picture-188_"));
    button->setHoverSliceName(QStringLiteral("Slice-picture-190_"));
    button->setDownSliceName(QStringLiteral("Slice-picture-192_"));
    button->setToolTip(QString());
    button->setNeedsDisplay();
}

QString TimeSchedulerModel::menuTitle(qint64 code)
{
    const CodeTexts *texts = textsOf(code);
    return texts ? QString::fromLatin1(texts->menuTitle) : QString();
}

QString TimeSchedulerModel::commitTitle(qint64 code)
{
    const CodeTexts *texts = textsOf(code);
    return texts ? QString::fromLatin1(texts->commitTitle) : QString();
}

QString TimeSchedulerModel::countdownText(qint64 code, qint64 seconds)
{
    const CodeTexts *texts = textsOf(code);
    if (!texts || !*texts->countdown)
        return {};
    // Localised before the values go in, because the lookup key is the text with its placeholders.
    // With the English text, ShutDown and 30 give "Shutdown in 30 seconds."
    QString format = Localizer::string(QString::fromLatin1(texts->countdown));
    // The format's placeholders in the order they come: %@ the product words, %d the seconds.
    format.replace(QStringLiteral("%@"), QStringLiteral("Vantiqa"));
    format.replace(QStringLiteral("%d"), QString::number(seconds));
    return format;
}
