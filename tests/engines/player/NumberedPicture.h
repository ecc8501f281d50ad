#pragma once

#include "IM_MediaItem.h"
#include "MediaProbe.h"
#include "MpvEffectPlayer.h"
#include "TestMedia.h"

#include <QImage>
#include <QRect>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

// The first program of a file, as the loader makes it an item; null when it has no picture stream.
inline IM_MediaItemPtr probedVideoItem(const QString &path)
{
    const ZQMediaFileInfoPtr info = MediaProbe::probeFile(path);
    if (!info || info->programInfos.isEmpty() || info->programInfos.first().videoStreamInfos.isEmpty())
        return {};
    return IM_MediaItem::create(info->programInfos.first(), info);
}

// A player over mpv without sound drawing its pictures at size, playing an item's sections as the trim
// window's preview does.
inline std::unique_ptr<MpvEffectPlayer> silentTrimPlayer(QSize size)
{
    MpvEffectPlayer::Settings settings;
    settings.audioOutput = QStringLiteral("null");
    auto player = std::make_unique<MpvEffectPlayer>(size, QSize(), settings);
    player->setTrimsPlayMode(true);
    return player;
}

// The number a numbered clip's frame shows (TestMedia::numberedFrame) in the output picture a player
// drew last; -1 before any picture, or when the picture holds no number.
inline int numberedFrameShown(const MpvEffectPlayer &player)
{
    const QImage image = player.currentFrame();
    const QRect part = player.frameLayout().outputPart.intersected(image.rect());
    return TestMedia::numberedFrameInPicture(image.constBits(), int(image.bytesPerLine()), part.x(), part.y(),
                                             part.width(), part.height());
}

// Seeks a numbered clip whose frames are `frame` seconds long from 0 on its time line to t, as the trim
// window does, and waits up to waitMs for the seek to land on the first frame from t, the player
// reporting that frame's time.
inline ::testing::AssertionResult seekShowsFirstFrameFrom(MpvEffectPlayer &player, double t, double frame, int waitMs)
{
    player.seekVirtualPlayTime(t);
    const int n = std::max(0, int(std::ceil(t / frame - 1e-6)));
    const bool settled = QTest::qWaitFor(
        [&] {
            return !player.isLanding() && numberedFrameShown(player) == n
                && std::abs(player.virtualProgressTime() - n * frame) < 0.0005;
        },
        waitMs);
    if (settled)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << t << " s shows frame " << numberedFrameShown(player) << " at "
                                         << player.virtualProgressTime() << " s, not frame " << n << " at " << n * frame
                                         << " s";
}
