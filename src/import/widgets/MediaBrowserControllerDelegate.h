#pragma once

#include "MediaAdderInfo.h"

// The owner of the media browser (the main window) receives the files the user picked there.
class MediaBrowserControllerDelegate
{
public:
    virtual ~MediaBrowserControllerDelegate() = default;
    virtual void importMediasFromMediaBrowers(const MediaAdderInfoList &medias) = 0;
};
