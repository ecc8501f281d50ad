#pragma once

#include "IM_MediaItem.h"

#include <QList>
#include <QString>

// The generated sources the catalogue sweeps apply every format to: the shared test media plus a
// few shapes the rules must handle (a large high-rate picture with surround sound, a portrait
// picture with mono low-rate sound, a tiny picture).
namespace FormatsTestMedia {

struct Source
{
    QString name;
    QString path;
};

QList<Source> sources();
// The 1-second 160x120 H.264 + AAC stereo clip the conversion sweep converts.
QString smallClip();

// The first item of a probed file (null when it cannot be read).
IM_MediaItemPtr itemFor(const QString &path);
// The item with the format's defaults and the format's ID; the fastest encoder preset.
IM_MediaItemPtr itemWithFormat(const QString &path, int formatId);
// The catalogue of the source tree, freshly installed as the shared one.
void installSourceCatalogue();
// The rules resource of the source tree, freshly installed as the shared rules.
void installSourceRules();

} // namespace FormatsTestMedia
