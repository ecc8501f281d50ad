#pragma once

#include "MTImageDownloaderDelegate.h"

#include <QImage>
#include <QLabel>

class QProgressBar;

// Told by the artwork view of a new picture or path.
class MTWebImageViewDelegate
{
public:
    virtual ~MTWebImageViewDelegate() = default;
    virtual void imageDidLoaded(const QImage &picture) { (void)picture; }
    virtual void imagePathDidChange() { }
    // A picture file dropped onto the view was refused (not a regular file, unreadable, not a picture).
    virtual void pictureFileRefused(const QString &path, const QString &reason)
    {
        (void)path;
        (void)reason;
    }
};

// The metadata editor's artwork: shows a local picture file or an internet address (downloaded by the
// shared MTImageDownloaderCenter), takes a picture dropped onto it, and gives the editor a path for the
// picture it shows. The user's own picture files are only read, never written.
class MTWebImageView : public QLabel, public MTImageDownloaderDelegate
{
    Q_OBJECT
public:
    explicit MTWebImageView(QWidget *parent = nullptr);
    ~MTWebImageView() override;

    void setDelegate(MTWebImageViewDelegate *delegate) { m_delegate = delegate; }
    void setImagePath(const QString &path);
    QString imagePath() const { return m_imagePath; }
    // Shows the picture (null: none) and tells the delegate.
    void setImage(const QImage &picture);
    QImage image() const { return m_image; }
    bool isDownloading() const;

    // Where the shown artwork can be read: the file it came from, a fresh file in the private folder
    // for a picture that came from elsewhere, the address while it is still downloading, or empty.
    QString saveImage();

    void imageDownloaderDidStartDownloadImage(const QString &address) override;
    void imageDownloaderDidSuccessDownloadImageData(const QByteArray &data, const QString &address) override;
    void imageDownloaderDidFailedDownloadImage(const QString &address) override;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void show(const QImage &picture, bool fromStoredFile);
    void showOverlay();
    void removeOverlay();

    QString m_imagePath;
    QImage m_image;
    // The shown picture is the file at m_imagePath, unchanged.
    bool m_imageIsStoredFile = false;
    MTWebImageViewDelegate *m_delegate = nullptr;
    QProgressBar *m_overlay = nullptr;
};
