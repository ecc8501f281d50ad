#include "EditFilterBuilder.h"

#include "IM_MediaItem.h"

QString EditFilterBuilder::videoChain(const IM_MediaItem &, const EditFilterOptions &)
{
    return {};
}

QString EditFilterBuilder::audioChain(const IM_MediaItem &item)
{
    if (!item.hasAudioChange())
        return {};
    return QStringLiteral("volume=%1").arg(item.effect().volume / 100.0);
}

EditColourValues EditFilterBuilder::colourValues(const tagEffectData &)
{
    return {};
}

QSize EditFilterBuilder::automaticOutputSize(const IM_MediaItem &item)
{
    return {item.width(), item.height()};
}
