#pragma once

#include "StreamInfoViewCtrl.h"

// The media-information panel of one video stream.
class VideoStreamInfoViewCtrl : public StreamInfoViewCtrl
{
    Q_OBJECT
public:
    explicit VideoStreamInfoViewCtrl(QWidget *parent = nullptr)
        : StreamInfoViewCtrl(MediaInfomationText::StreamKind::Video, parent)
    {
    }
};
