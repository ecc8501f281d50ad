#pragma once

#include "DelegateToken.h"

#include <memory>

class AVCHDFolder;

// Told about the clip search of an AVCHDFolder, on the main thread.
class AVCHDFolderDelegate : public DelegateToken
{
public:
    // The search found at least one video.
    virtual void searchLoadDiveceVideo(const std::shared_ptr<AVCHDFolder> & /*folder*/) { }
};
