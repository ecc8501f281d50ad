#pragma once

#include "IM_MediaItem.h"

#include <QString>
#include <QVariantMap>

// How the player window previews compression settings: a copy of the item, set up to convert a short
// section with those settings into a private working folder.
class MediaPlayerCompressPreview
{
public:
    // The settings keys: video bit rate in kbit/s, output width and height in pixels (the height is
    // read whenever the width is present; without a width the output size stays automatic).
    static QString bitRateKey() { return QStringLiteral("kVCompressBitRateKey"); }
    static QString widthKey() { return QStringLiteral("kVCompressWidthKey"); }
    static QString heightKey() { return QStringLiteral("kVCompressHeightKey"); }

    // "$XDG_CACHE_HOME/Vantiqa/previewTmp", created 0700 when missing; empty when it cannot be made.
    static QString workingFolder();

    // A copy of item that converts at most 20 s with the settings: a section starting in the first
    // 5 s of a kept part longer than 30 s moves to 10 s; stream copies are switched off so the
    // settings take effect.
    static IM_MediaItemPtr prepareItem(const IM_MediaItem &item, const QVariantMap &settings);

    // The section the preview converts, for a kept part starting at begin and lasting length.
    struct Section
    {
        double begin = 0;
        double length = 0;
    };
    static Section previewSection(double begin, double length);
};
