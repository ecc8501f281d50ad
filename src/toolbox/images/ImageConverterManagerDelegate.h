#pragma once

#include "IM_ImageItemCtrl.h"

// The batch's reports, all on the main thread.
class ImageConverterManagerDelegate
{
public:
    virtual ~ImageConverterManagerDelegate() = default;
    virtual void imageConverterManagerWillStart() { }
    virtual void imageConverterManagerDidFinishOneTask(const IM_ImageItemCtrlPtr &item) { (void)item; }
    virtual void imageConverterManagerDidFinishAllTasks() { }
};
