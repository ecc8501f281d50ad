#pragma once

#include "StreamInfoViewCtrl.h"

// The media-information panel of one audio stream.
class AudioStreamInfoViewCtrl : public StreamInfoViewCtrl
{
    Q_OBJECT
public:
    explicit AudioStreamInfoViewCtrl(QWidget *parent = nullptr)
        : StreamInfoViewCtrl(MediaInfomationText::StreamKind::Audio, parent)
    {
    }
};
