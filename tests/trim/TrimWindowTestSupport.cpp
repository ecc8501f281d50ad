/*
 * Drives a trim window from tests through synthetic mouse and key events and swaps the preview
 * engine behind it. The engine comes from a factory installed on TrimWindowController, either a
 * real mpv player or a fake, and the last one installed wins. The factory therefore has to be in
 * place before the window asks for its player. Opening and starting a preview both wait on the
 * same isLoadingMedia flag.
 */
#include "TrimWindowTestSupport.h"

#include "AppPaths.h"
#include "MGHoverButton.h"
#include "MpvEffectPlayer.h"
#include "NumberedPicture.h"
#include "PlayerControlStrip.h"
#include "PlayerViewController.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

void sendMouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    // A move has no button that caused it, so it passes NoButton, and a held button shows only in
    // buttons.
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, mods);
    QApplication::sendEvent(target, &event);
}

void dragMouse(QWidget *target, QPoint from, QPoint to, int steps)
{
    sendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Multiplying before dividing keeps the steps even: from x=0 to x=100 in 20 steps, the moves
    // land on 5, 10, up to exactly 100.
    for (int step = 1; step <= steps; ++step)
        sendMouse(target, QEvent::MouseMove, from + (to - from) * step / steps, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void useRealPreview(QSize size)
{
    TrimWindowController::setPlayerFactoryForTesting([size] {
        MpvEffectPlayer::Settings settings;
        settings.audioOutput = QStringLiteral("null");
        return std::make_unique<MpvEffectPlayer>(size, QSize(), settings);
    });
}

int numberedFrameShown(const TrimWindowController &window)
{
    // The cast gives null for another engine, such as the fake, which also yields -1.
    const auto *player = dynamic_cast<MpvEffectPlayer *>(window.playerViewCtrl()->effectPlayer());
    return player ? numberedFrameShown(*player) : -1;
}

bool openPausedWithRealPreview(std::unique_ptr<TrimWindowController> &window, const IM_MediaItemPtr &item, int waitMs)
{
    window = std::make_unique<TrimWindowController>();
    window->beginRun(item, QRect(), false);
    window->playerDidFinishInit();
    if (!QTest::qWaitFor([&] { return !window->playerViewCtrl()->isLoadingMedia(); }, waitMs))
        return false;
    // Space toggles playback, so it is sent only while playing; otherwise it would start the clip.
    if (window->playerViewCtrl()->isPlay())
        QTest::keyClick(window.get(), Qt::Key_Space);
    return true;
}

void typeTrimTime(TrimWindowController &window, const QString &seconds, const QString &frames)
{
    const QList<QLineEdit *> fields = window.timeFields();
    fields.at(2)->setFocus();
    // Selecting the old text makes the typed digits replace it.
    fields.at(2)->selectAll();
    QTest::keyClicks(fields.at(2), seconds);
    fields.at(3)->setFocus();
    fields.at(3)->selectAll();
    QTest::keyClicks(fields.at(3), frames);
    QTest::keyClick(fields.at(3), Qt::Key_Return);
}

MGHoverButton *stripButton(const TrimWindowController &window, const QString &name)
{
    for (MGHoverButton *button : window.playerStrip()->findChildren<MGHoverButton *>())
        if (button->accessibleName() == name)
            return button;
    return nullptr;
}

void TrimWindowFixture::SetUp()
{
    UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(AppPaths::configFile()));
    TrimWindowController::setPlayerFactoryForTesting([this] {
        auto fake = std::make_unique<FakeEffectPlayer>();
        // Borrowed pointer: ownership leaves with the return, so it is valid only while that
        // engine lives.
        player = fake.get();
        return fake;
    });
}

void TrimWindowFixture::TearDown()
{
    // The factory captures this fixture, so it must not outlive it.
    TrimWindowController::setPlayerFactoryForTesting({});
    player = nullptr;
}

void TrimWindowFixture::startPreview(TrimWindowController &window)
{
    // Needs the fake factory to have run already, as player is null until then.
    player->emitStartPlay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.playerViewCtrl()->isLoadingMedia(); }, kBusyMachineWait));
}
