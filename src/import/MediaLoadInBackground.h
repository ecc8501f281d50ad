#pragma once

#include "ZQMediaLoaderDelegate.h"

#include <QStringList>

#include <memory>

class MediaLoadDelegate;
class ZQMediaLoader;

// Loads dropped paths without any sheet: paths whose extension the program does not accept are
// dropped (on a serial queue shared by all background loaders, so loads started in a row reach the
// loader in that order), the delegate hears which paths will load, the media loader probes them, and
// the delegate hears the loaded items and the failed files at the end. An empty list starts nothing.
//
// Create, use and destroy it on the main thread (the queue itself is touched only from there). A loader destroyed while
// its load is queued or runs reports nothing more.
class MediaLoadInBackground : public ZQMediaLoaderDelegate
{
public:
    // supportFormats: the accepted extensions, lower case (default: the audio list, then the video list).
    explicit MediaLoadInBackground(ZQMediaLoader *loader = nullptr);
    MediaLoadInBackground(ZQMediaLoader *loader, QStringList supportFormats);
    ~MediaLoadInBackground() override;

    void setDelegate(MediaLoadDelegate *delegate) { m_delegate = delegate; }
    MediaLoadDelegate *delegate() const { return m_delegate; }
    const QStringList &supportFormats() const { return m_supportFormats; }

    void loadMediaFiles(const QStringList &paths);

    void mediaLoaderDidEndLoad(ZQMediaLoader &loader, const QVariantMap &userInfo) override;

private:
    ZQMediaLoader *m_loader = nullptr;
    QStringList m_supportFormats;
    MediaLoadDelegate *m_delegate = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // read and written on the main thread
};
