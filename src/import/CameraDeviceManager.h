#pragma once

#include <QObject>
#include <QString>

// The one shared entry point for camcorder sources: camcorder volumes and camcorder folders the user
// brings in are searched for clips, probed one source at a time and offered to the import windows.
// Created on first use from the main thread.
class CameraDeviceManager : public QObject
{
    Q_OBJECT
public:
    static CameraDeviceManager &sharedCameraDeviceManager();

    // True when the path is an existing folder that holds a camcorder tree: its own name is "AVCHD",
    // or an entry of it, or an entry of one of its entries, is named so (case-insensitive). Two
    // levels deep and no further.
    bool isAVCHDFolder(const QString &path) const;
    // Starts the clip search of a camcorder folder the user brought in.
    void addAVCHDFolder(const QString &path);

private:
    CameraDeviceManager() = default;
};
