#pragma once

#include <QByteArray>
#include <QString>

// What the artwork download center reports about one address, on the main thread.
class MTImageDownloaderDelegate
{
public:
    virtual ~MTImageDownloaderDelegate() = default;
    virtual void imageDownloaderDidStartDownloadImage(const QString &address) = 0;
    virtual void imageDownloaderDidSuccessDownloadImageData(const QByteArray &data, const QString &address) = 0;
    virtual void imageDownloaderDidFailedDownloadImage(const QString &address) = 0;
};
