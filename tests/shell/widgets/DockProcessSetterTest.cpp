// The icon badge through a run of conversions, and the launcher entry's signal on a private bus.

#include "DockProcessSetter.h"

#include "PrivateDBus.h"
#include "ThemeColor.h"

#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class LauncherListener : public QObject
{
    Q_OBJECT
public:
    QList<QVariantMap> updates;
    QStringList uris;
    // Receives the launcher entry's signals sent on that bus.
    bool listenOn(PrivateDBus &bus)
    {
        m_connection = bus.connect();
        return m_connection.connect(QString(), LauncherEntryProgress::kObjectPath, LauncherEntryProgress::kInterface,
                                    u"Update"_s, this, SLOT(update(QString, QVariantMap)));
    }
Q_SIGNALS:
    void received();
public Q_SLOTS:
    void update(const QString &uri, const QVariantMap &properties)
    {
        uris << uri;
        updates << properties;
        Q_EMIT received();
    }

private:
    QDBusConnection m_connection {u"none"_s};
};

// A steady clock the test moves by hand.
struct FakeClock
{
    qint64 now = 1000;
    LauncherEntryProgress::Clock clock()
    {
        return [this] { return now; };
    }
};

struct IconRecorder
{
    QList<QIcon> icons;
    DockProcessSetter::IconSink sink()
    {
        return [this](const QIcon &icon) { icons << icon; };
    }
};

// Columns of the bar's row that carry the progress colour.
int filledWidth(const QIcon &icon)
{
    const QImage image = icon.pixmap(DockProcessSetter::kIconSize).toImage();
    const int y = DockProcessSetter::kIconSize - 6 - 13 / 2 - 1; // the middle of the bar
    const QRgb fill = QColor(ThemeColor::dockTaskProgressColor()).rgb();
    int width = 0;
    for (int x = 5; x < 125; ++x)
        width += (image.pixel(x, y) & 0xffffff) == (fill & 0xffffff) ? 1 : 0;
    return width;
}

} // namespace

TEST(DockProcessSetter, BadgeFollowsTheRunAndThePlainIconReturns)
{
    IconRecorder recorder;
    auto launcher = std::make_unique<LauncherEntryProgress>(QDBusConnection(u"none"_s));
    DockProcessSetter dock(recorder.sink(), std::move(launcher));

    dock.dockReadyWithTotalTaskNumber(3);
    EXPECT_TRUE(dock.isReady());
    for (int i = 0; i < 3; ++i)
        dock.dockFinishOneWithEndWhenAllFinished();
    ASSERT_EQ(recorder.icons.size(), 5); // 0/3, 1/3, 2/3, 3/3, plain
    const int widths[] = {0, 40, 80, 120};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(filledWidth(recorder.icons.at(i)), widths[i]) << i;
    EXPECT_FALSE(dock.isReady());
    EXPECT_EQ(filledWidth(recorder.icons.at(4)), 0);

    // Idle: finishing changes nothing.
    dock.dockFinishOneTask();
    dock.dockFinishAllTask();
    dock.dockFinishOneWithEndWhenAllFinished();
    dock.dockEndConvert();
    EXPECT_EQ(recorder.icons.size(), 5);
}

TEST(DockProcessSetter, CountsStayWithinTheTotal)
{
    IconRecorder recorder;
    DockProcessSetter dock(recorder.sink(), std::make_unique<LauncherEntryProgress>(QDBusConnection(u"none"_s)));
    dock.dockAddNumber(3); // a first addition starts the run
    EXPECT_TRUE(dock.isReady());
    dock.dockFinishOneTask();
    dock.dockAddNumber(2);
    EXPECT_EQ(dock.finishedNumber(), 1);
    EXPECT_EQ(dock.totalNumber(), 5);
    EXPECT_EQ(filledWidth(recorder.icons.last()), 24);
    for (int i = 0; i < 9; ++i)
        dock.dockFinishOneTask();
    EXPECT_EQ(dock.finishedNumber(), 5);
    dock.dockEndConvert();

    const qsizetype before = recorder.icons.size();
    dock.dockReadyWithTotalTaskNumber(0); // nothing to show: the icon stays
    EXPECT_EQ(recorder.icons.size(), before);
}

TEST(DockProcessSetter, LauncherEntryGetsTheProgressOverTheSessionBus)
{
    PrivateDBus bus;
    ASSERT_TRUE(bus.isRunning());
    LauncherListener listener;
    ASSERT_TRUE(listener.listenOn(bus));
    IconRecorder recorder;
    FakeClock clock;
    DockProcessSetter dock(recorder.sink(), std::make_unique<LauncherEntryProgress>(bus.connect(), clock.clock()));
    QSignalSpy received(&listener, &LauncherListener::received);

    dock.dockReadyWithTotalTaskNumber(4);
    clock.now += 300;
    dock.dockRunningProgress(0.5); // the running conversions between their ends
    clock.now += 300;
    dock.dockFinishOneTask();
    clock.now += 300;
    dock.dockEndConvert();
    while (received.size() < 4 && received.wait(5000)) { }
    ASSERT_EQ(listener.updates.size(), 4);
    for (const QString &uri : std::as_const(listener.uris))
        EXPECT_EQ(uri, u"application://vantiqa.desktop"_s);
    EXPECT_EQ(listener.updates.at(0).value(u"progress"_s).toDouble(), 0.0);
    EXPECT_EQ(listener.updates.at(1).value(u"progress"_s).toDouble(), 0.125);
    EXPECT_EQ(listener.updates.at(1).value(u"count"_s).toLongLong(), 4);
    // The one that ended was the running one: one of four done, nothing running.
    EXPECT_EQ(listener.updates.at(2).value(u"progress"_s).toDouble(), 0.25);
    EXPECT_TRUE(listener.updates.at(2).value(u"progress-visible"_s).toBool());
    EXPECT_EQ(listener.updates.at(2).value(u"count"_s).toLongLong(), 3);
    EXPECT_FALSE(listener.updates.at(3).value(u"progress-visible"_s).toBool());
    // The badge itself counts whole conversions only: 0/4, 1/4 and the plain icon.
    EXPECT_EQ(recorder.icons.size(), 3);
}

TEST(LauncherEntryProgress, ABurstOfChangesGoesOutAFewTimesASecondEndingWithTheNewest)
{
    PrivateDBus bus;
    ASSERT_TRUE(bus.isRunning());
    LauncherListener listener;
    ASSERT_TRUE(listener.listenOn(bus));
    FakeClock clock;
    LauncherEntryProgress launcher(bus.connect(), clock.clock());
    const auto lastUpdate = [&] { return listener.updates.isEmpty() ? QVariantMap() : listener.updates.last(); };

    launcher.update(0, 10); // shown at once
    EXPECT_EQ(launcher.sentCount(), 1);
    // A thousand reports in two seconds, as parallel conversions give them.
    for (int i = 1; i <= 1000; ++i) {
        clock.now += 2;
        launcher.update(i / 100.0, 10);
    }
    // One signal per quarter of a second at most.
    EXPECT_LE(launcher.sentCount(), 1 + 2000 / LauncherEntryProgress::kMinIntervalMs);
    EXPECT_GE(launcher.sentCount(), 2000 / LauncherEntryProgress::kMinIntervalMs - 1);
    // The newest value follows once the quarter is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastUpdate().value(u"progress"_s).toDouble() == 1.0; }, 5000));
    EXPECT_EQ(lastUpdate().value(u"count"_s).toLongLong(), 0);
    const int afterBurst = launcher.sentCount();

    // The downloads share the entry: each download weighs as much as a conversion.
    clock.now += 1000;
    launcher.update(1, 2);
    clock.now += 1000;
    launcher.updateDownloads(0.5, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.updates.size() == afterBurst + 2; }, 5000));
    EXPECT_EQ(lastUpdate().value(u"progress"_s).toDouble(), 0.5); // (1 + 2 * 0.5) / 4
    EXPECT_EQ(lastUpdate().value(u"count"_s).toLongLong(), 3);

    // Hiding is never held back, even right after an update: the change before it is dropped.
    launcher.updateDownloads(0, 0);
    EXPECT_EQ(launcher.sentCount(), afterBurst + 2) << "held back";
    launcher.clear();
    EXPECT_EQ(launcher.sentCount(), afterBurst + 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.updates.size() == afterBurst + 3; }, 5000));
    EXPECT_TRUE(lastUpdate().value(u"progress-visible"_s).isValid());
    EXPECT_FALSE(lastUpdate().value(u"progress-visible"_s).toBool());
    EXPECT_FALSE(launcher.hasPendingUpdate());
}

TEST(DockProcessSetter, NoBusIsNoError)
{
    LauncherEntryProgress launcher(QDBusConnection(u"none"_s));
    EXPECT_FALSE(launcher.update(1, 2));
}

#include "DockProcessSetterTest.moc"
