/*
 * Holds one current theme for the process and carries a change through its steps. setTheme
 * compares and stores on the caller's thread and hands runSwitch to the main thread, which posts
 * the notifications around the assignment of current_ and finishes with the window refresher.
 * mutex_ guards current_, while a separate mutex covers the creation and replacement of the
 * manager itself.
 */
#include "ThemeManager.h"

#include "IM_Logger.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "ThemeServices.h"

#include <QPointer>

namespace {

std::unique_ptr<ThemeManager> &instance()
{
    static std::unique_ptr<ThemeManager> manager;
    return manager;
}

std::mutex &instanceMutex()
{
    static std::mutex m;
    return m;
}

std::function<void()> &windowRefresher()
{
    static std::function<void()> refresher;
    return refresher;
}

struct SharedThemes
{
    std::shared_ptr<Theme> light = Theme::lightTheme();
    std::shared_ptr<Theme> dark = Theme::darkTheme();
};

// Built on the first call and kept in a static, so callers get the same two objects each time;
// setTheme compares by pointer and depends on that.
const SharedThemes &sharedThemes()
{
    static const SharedThemes themes;
    return themes;
}

} // namespace

ThemeManager &ThemeManager::share()
{
    std::lock_guard lock(instanceMutex());
    auto &m = instance();
    if (!m)
        m.reset(new ThemeManager);
    return *m;
}

void ThemeManager::resetForTesting()
{
    std::lock_guard lock(instanceMutex());
    // Deletes the previous manager, so a reference taken from share() before this call must not be
    // used after it.
    instance().reset(new ThemeManager);
}

std::shared_ptr<Theme> ThemeManager::lightTheme()
{
    return sharedThemes().light;
}

std::shared_ptr<Theme> ThemeManager::darkTheme()
{
    return sharedThemes().dark;
}

std::shared_ptr<Theme> ThemeManager::defaultTheme()
{
    return darkTheme();
}

std::shared_ptr<Theme> ThemeManager::theme() const
{
    std::lock_guard lock(mutex_);
    return current_ ? current_ : defaultTheme();
}

void ThemeManager::setTheme(const std::shared_ptr<Theme> &theme)
{
    if (!enabled_ || !theme)
        return;
    bool switchNeeded;
    {
        std::lock_guard lock(mutex_);
        // A null current_ counts as different even from the default theme that theme() reports, so
        // the first call still runs a full switch with its notifications.
        switchNeeded = !current_ || current_.get() != theme.get();
    }
    if (switchNeeded) {
        // The manager may be replaced before the lambda runs; the QPointer then reads null and the
        // switch is dropped. The captured shared_ptr keeps the theme alive until then.
        QPointer<ThemeManager> self(this);
        dispatchOnMainThread([self, theme] {
            if (self)
                self->runSwitch(theme);
        });
    }
    const QString id = theme->identifier();
    if (ThemeServices::storedThemeIdentifier() != id) {
        storing_ = true;
        ThemeServices::storeThemeIdentifier(id);
        storing_ = false;
    }
}

void ThemeManager::runSwitch(const std::shared_ptr<Theme> &theme)
{
    auto &center = NotificationCenter::defaultCenter();
    const void *object = theme.get();
    Q_EMIT themeWillChange();
    center.post(QString::fromLatin1(kInternalWillChange), object);
    center.post(QString::fromLatin1(kWillChange), object);
    {
        // Locked for the assignment alone: an observer that calls theme() takes this same
        // non-recursive mutex and would deadlock if it were held during the posts.
        std::lock_guard lock(mutex_);
        current_ = theme;
    }
    center.post(QString::fromLatin1(kInternalDidChange), object);
    center.post(QString::fromLatin1(kDidChange), object);
    Q_EMIT themeDidChange();
    if (const auto &refresh = windowRefresher())
        refresh();
}

QList<std::shared_ptr<Theme>> ThemeManager::themes() const
{
    return {lightTheme(), darkTheme()};
}

std::shared_ptr<Theme> ThemeManager::themeWithIdentifier(const QString &identifier) const
{
    for (const auto &t : themes())
        if (t->identifier() == identifier)
            return t;
    return nullptr;
}

void ThemeManager::applyLastOrDefaultTheme()
{
    if (!enabled_)
        return;
    auto stored = themeWithIdentifier(ThemeServices::storedThemeIdentifier());
    setTheme(stored ? stored : defaultTheme());
}

void ThemeManager::setEnable(bool enable)
{
    if (enable)
        IM_Logger::debug(QStringLiteral("ThemeManager::setEnable: no window hook on this platform"));
}

void ThemeManager::setWindowRefresher(std::function<void()> refresher)
{
    windowRefresher() = std::move(refresher);
}
