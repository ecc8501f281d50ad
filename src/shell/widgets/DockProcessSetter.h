#pragma once

#include "ConvertDockProgress.h"
#include "LauncherEntryProgress.h"

#include <QIcon>
#include <QImage>

#include <functional>
#include <memory>

// The application icon's progress badge while conversions run: "finished/total" and a bar drawn over
// the icon, shown as the window icon. Where the desktop offers it, the launcher entry shows the run's
// progress too, following the running conversions between their ends. The plain icon returns when
// the run ends.
class DockProcessSetter : public ConvertDockProgress
{
public:
    // Where the drawn icon goes (the application's window icon by default).
    using IconSink = std::function<void(const QIcon &icon)>;

    static constexpr int kIconSize = 128;

    explicit DockProcessSetter(IconSink sink = {}, std::unique_ptr<LauncherEntryProgress> launcher = {});
    ~DockProcessSetter() override;

    static DockProcessSetter &sharedDockProcessSetter();
    // Replaces the shared one (an empty pointer: a fresh default one on next use).
    static void installForTesting(std::unique_ptr<DockProcessSetter> setter);

    bool isReady() const { return m_ready; }
    int totalNumber() const { return m_total; }
    int finishedNumber() const { return m_finished; }
    LauncherEntryProgress &launcher() const { return *m_launcher; }

    void dockAddNumber(int count) override;
    void dockReadyWithTotalTaskNumber(int count) override;
    void dockFinishOneTask() override;
    void dockFinishOneWithEndWhenAllFinished() override;
    void dockFinishAllTask() override;
    void dockEndConvert() override;
    void dockRunningProgress(double done) override;
    void changeDockIconWithNowNumberTotalNumber(int finished, int total);

    // The badge over the icon, 128 by 128; the bar is finished * 120 / total wide.
    static QImage badgeImage(const QImage &icon, int finished, int total);
    static int barWidth(int finished, int total);

private:
    IconSink m_sink;
    std::unique_ptr<LauncherEntryProgress> m_launcher;
    QIcon m_plainIcon;
    int m_total = 0;
    int m_finished = 0;
    double m_running = 0; // the running conversions' share, in conversions
    bool m_ready = false;
};
