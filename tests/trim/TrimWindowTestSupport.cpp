#include "TrimWindowTestSupport.h"

#include "AppPaths.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

void sendMouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, mods);
    QApplication::sendEvent(target, &event);
}

void dragMouse(QWidget *target, QPoint from, QPoint to, int steps)
{
    sendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= steps; ++step)
        sendMouse(target, QEvent::MouseMove, from + (to - from) * step / steps, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void TrimWindowFixture::SetUp()
{
    UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(AppPaths::configFile()));
    TrimWindowController::setPlayerFactoryForTesting([this] {
        auto fake = std::make_unique<FakeEffectPlayer>();
        player = fake.get();
        return fake;
    });
}

void TrimWindowFixture::TearDown()
{
    TrimWindowController::setPlayerFactoryForTesting({});
    player = nullptr;
}

void TrimWindowFixture::startPreview(TrimWindowController &window)
{
    player->emitStartPlay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.playerViewCtrl()->isLoadingMedia(); }, kBusyMachineWait));
}
