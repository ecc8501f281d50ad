#pragma once

#include "IM_EffectPlayerDelegate.h"
#include "IM_EffectPlayerLoadDelegate.h"
#include "IM_MediaItem.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

namespace PlayerTestSupport {

// The longest wait for the player: an engine's start, a decode and a picture's way to a view take a
// fraction of a second on an idle machine and up to a minute or more with every core busy several
// times over (sanitized builds, the test command run beside other work). A wait ends as soon as its
// state is reached, so the bound costs a passing run nothing.
constexpr int kPlayerWait = 180000;

// Counts the reports a player sends and notes any that arrive off the main thread.
struct RecordingDelegate : IM_EffectPlayerDelegate
{
    int starts = 0, progress = 0, stops = 0;
    bool offMainThread = false;
    void playerDidStartPlay(IM_EffectPlayer &) override;
    void playerDidChangedProgress(IM_EffectPlayer &) override;
    void playerDidStop(IM_EffectPlayer &) override;
    void check();
};

struct RecordingLoadDelegate : IM_EffectPlayerLoadDelegate
{
    QStringList errors;
    void playerDidLoadFile(IM_EffectPlayer &, const QString &error) override { errors.append(error); }
};

// 2 s, 160x120, 25 fps, flat mid grey: a picture whose mean changes only with the edits.
QString greyClip();
// 2 s, 160x120, 25 fps: white above, black below, so an upside-down picture shows.
QString topLightClip();
// 2 s, 64x48, 25 fps, every frame one flat grey whose level is 4 x the frame number (frame n at
// n / 25 s): the picture tells which source time is shown.
QString rampClip();

// An item for a generated file, as the loader would describe it.
IM_MediaItemPtr videoItem(const QString &path, int width, int height, double length = 2.0);

// Mean of the green channel (close to the luma of a grey picture) over part of an image.
double meanLevel(const QImage &image, const QRect &part);
// The grey level the ramp clip shows at a source time, as rendered (limited range expanded).
double rampLevelAt(double seconds);

} // namespace PlayerTestSupport
