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
Q_SIGNALS:
    void received();
public Q_SLOTS:
    void update(const QString &uri, const QVariantMap &properties)
    {
        uris << uri;
        updates << properties;
        Q_EMIT received();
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
    QDBusConnection listenerSide = bus.connect();
    LauncherListener listener;
    ASSERT_TRUE(listenerSide.connect(QString(), LauncherEntryProgress::kObjectPath, LauncherEntryProgress::kInterface,
                                     u"Update"_s, &listener, SLOT(update(QString, QVariantMap))));
    IconRecorder recorder;
    DockProcessSetter dock(recorder.sink(), std::make_unique<LauncherEntryProgress>(bus.connect()));
    QSignalSpy received(&listener, &LauncherListener::received);

    dock.dockReadyWithTotalTaskNumber(4);
    dock.dockFinishOneTask();
    dock.dockEndConvert();
    while (received.size() < 3 && received.wait(5000)) { }
    ASSERT_EQ(listener.updates.size(), 3);
    for (const QString &uri : std::as_const(listener.uris))
        EXPECT_EQ(uri, u"application://vantiqa.desktop"_s);
    EXPECT_EQ(listener.updates.at(1).value(u"progress"_s).toDouble(), 0.25);
    EXPECT_TRUE(listener.updates.at(1).value(u"progress-visible"_s).toBool());
    EXPECT_EQ(listener.updates.at(1).value(u"count"_s).toLongLong(), 3);
    EXPECT_FALSE(listener.updates.at(2).value(u"progress-visible"_s).toBool());
}

TEST(DockProcessSetter, NoBusIsNoError)
{
    LauncherEntryProgress launcher(QDBusConnection(u"none"_s));
    EXPECT_FALSE(launcher.update(1, 2));
}

#include "DockProcessSetterTest.moc"
