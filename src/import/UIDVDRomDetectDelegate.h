#pragma once

#include <QString>

// Told by UIDVDRomDetect when a DVD volume is mounted or leaves its drive, on the main thread.
class UIDVDRomDetectDelegate
{
public:
    virtual ~UIDVDRomDetectDelegate() = default;
    virtual void dvdRomDetectorDidDetectNewDVD(const QString & /*path*/) { }
    virtual void dvdRomDetectorDidDetectDVDQuit(const QString & /*path*/) { }
};
