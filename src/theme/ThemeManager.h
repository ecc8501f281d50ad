#pragma once

#include "Theme.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// Holds the current theme of the process, stores the choice in the user defaults and announces a
// change through four notifications, posted in this order on the main thread, each with the new theme
// as object:
//   "kAppThemeInternalWillChange", "kAppThemeWillChange", (theme becomes current),
//   "kAppThemeInternalDidChange" (named colours re-resolve), "kAppThemeDidChange" (the skin reloads,
//   views restyle)
// and then redraws every visible window (through the hook the widget layer installs).
class ThemeManager : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kInternalWillChange = "kAppThemeInternalWillChange";
    static constexpr const char *kWillChange = "kAppThemeWillChange";
    static constexpr const char *kInternalDidChange = "kAppThemeInternalDidChange";
    static constexpr const char *kDidChange = "kAppThemeDidChange";
    static constexpr const char *kUserDefaultsThemeKey = "kUserDefaultsThemeKey";

    // The shared manager, created once (thread-safe).
    static ThemeManager &share();
    // Replaces the shared manager by a fresh one (tests). The shared themes stay the same objects.
    static void resetForTesting();

    // The two shared theme objects, kept for the life of the process; the default is the dark one.
    static std::shared_ptr<Theme> lightTheme();
    static std::shared_ptr<Theme> darkTheme();
    static std::shared_ptr<Theme> defaultTheme();

    // The current theme; the default theme until a change.
    std::shared_ptr<Theme> theme() const;
    // Switches to the theme when it is not the current object (identity), then stores its identifier
    // when the stored one differs. Callable from any thread: the store happens at once on the caller's
    // thread, the switch is queued to the main thread. Does nothing while disabled; null is ignored.
    void setTheme(const std::shared_ptr<Theme> &theme);
    // Light first, then dark.
    QList<std::shared_ptr<Theme>> themes() const;
    std::shared_ptr<Theme> themeWithIdentifier(const QString &identifier) const;
    // Applies the stored theme, or the default one when none is stored or it matches no theme.
    void applyLastOrDefaultTheme();

    bool isEnable() const { return enabled_; }
    // Kept for callers of the original interface; it does not change the enable flag, and there is
    // no window hook to install on this platform.
    void setEnable(bool enable);

    // The last step of a switch: redraw the visible windows. The widget layer installs it.
    static void setWindowRefresher(std::function<void()> refresher);

Q_SIGNALS:
    // Announce the property "theme" before and after it changes (within the switch).
    void themeWillChange();
    void themeDidChange();

private:
    ThemeManager() = default;
    void runSwitch(const std::shared_ptr<Theme> &theme);

    mutable std::mutex mutex_;
    std::shared_ptr<Theme> current_;
    std::atomic<bool> enabled_ {true};
    std::atomic<bool> storing_ {false};
};
