#pragma once

#include "StreamInfoViewCtrl.h"

// The media-information panel of one subtitle stream.
class SubtitleStreamInfoViewCtrl : public StreamInfoViewCtrl
{
    Q_OBJECT
public:
    explicit SubtitleStreamInfoViewCtrl(QWidget *parent = nullptr)
        : StreamInfoViewCtrl(MediaInfomationText::StreamKind::Subtitle, parent)
    {
    }
};
