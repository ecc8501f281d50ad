/*
 * Shows artwork from a local file, an internet address or a drop, and hands out a path for it.
 * setImagePath reads a local file at once, while an address is first looked up among the downloads
 * already stored and then queued, with the answer coming back through the imageDownloader
 * callbacks. The picture, its path and the stored-file flag belong together: saveImage relies on
 * them to choose between returning a path and writing a new PNG.
 */
#include "MTWebImageView.h"

#include "AtomicFile.h"
#include "Localizer.h"
#include "MTImageDownloaderCenter.h"
#include "OwnImage.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <optional>

MTWebImageView::MTWebImageView(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(120, 120);
    setFrameShape(QFrame::StyledPanel);
    setToolTip(Localizer::string(QStringLiteral("Artwork")));
    setAccessibleName(Localizer::string(QStringLiteral("Artwork")));
}

// The download centre was given this view as a receiver, so a pending address is cancelled before
// the view goes.
MTWebImageView::~MTWebImageView()
{
    if (!m_imagePath.isEmpty() && !MTImageDownloaderCenter::isLocalFile(m_imagePath))
        MTImageDownloaderCenter::shareInstance().cancelImageDownloadPath(m_imagePath);
}

// The flag is set for a picture that was read from a file, and a null picture clears it. Unlike
// setImage, this does not tell the delegate.
void MTWebImageView::show(const QImage &picture, bool fromStoredFile)
{
    m_image = picture;
    m_imageIsStoredFile = fromStoredFile && !picture.isNull();
    if (picture.isNull())
        setPixmap(QPixmap());
    else
        setPixmap(QPixmap::fromImage(picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void MTWebImageView::setImage(const QImage &picture)
{
    show(picture, false);
    if (m_delegate)
        m_delegate->imageDidLoaded(m_image);
}

void MTWebImageView::setImagePath(const QString &path)
{
    const QString old = m_imagePath;
    const bool changed = old != path;
    MTImageDownloaderCenter &center = MTImageDownloaderCenter::shareInstance();
    if (path.isEmpty()) {
        m_imagePath.clear();
        setImage({});
    } else if (MTImageDownloaderCenter::isLocalFile(path)) {
        m_imagePath = path;
        show(OwnImage::readChosen(path), true);
        if (m_delegate)
            m_delegate->imageDidLoaded(m_image);
    } else {
        center.cancelImageDownloadPath(old);
        // Setting the same address again acts as a retry: it is queued only when no picture is
        // shown.
        if (old == path) {
            if (m_image.isNull())
                center.addToImageDownloadQueue(path, this, this);
        } else {
            // The path is set before queueing because the success callback compares its address
            // with it.
            m_imagePath = path;
            const QString downloaded = center.getImageSavePathByDownloadPath(path);
            const QImage cached = OwnImage::read(downloaded);
            if (!cached.isNull()) {
                setImage(cached);
            } else {
                setImage({});
                center.addToImageDownloadQueue(path, this, this);
            }
        }
    }
    // Sent after the new picture is in place, and not when the same path is set again.
    if (changed && m_delegate)
        m_delegate->imagePathDidChange();
}

QString MTWebImageView::saveImage()
{
    removeOverlay();
    MTImageDownloaderCenter &center = MTImageDownloaderCenter::shareInstance();
    if (!m_image.isNull()) {
        // A picture read from a file is that file; anything else (a download, a dropped picture) is
        // written into the private folder, so a file of the user is never written over.
        if (m_imageIsStoredFile && MTImageDownloaderCenter::isLocalFile(m_imagePath))
            return m_imagePath;
        const QString path = center.generateImageSavePath();
        if (path.isEmpty())
            return {};
        if (!writeImageAtomically(path, m_image, "PNG"))
            return {};
        // With the path and the flag updated, a second call returns this file instead of writing
        // another one.
        m_imagePath = path;
        m_imageIsStoredFile = true;
        return path;
    }
    // Without a picture, a local path means the file could not be shown, so nothing is returned;
    // an internet address is still useful to the caller.
    if (m_imagePath.isEmpty() || MTImageDownloaderCenter::isLocalFile(m_imagePath))
        return {};
    return m_imagePath;
}

bool MTWebImageView::isDownloading() const
{
    return m_overlay && !m_overlay->isHidden();
}

void MTWebImageView::imageDownloaderDidStartDownloadImage(const QString &)
{
    showOverlay();
}

void MTWebImageView::imageDownloaderDidSuccessDownloadImageData(const QByteArray &data, const QString &address)
{
    removeOverlay();
    // An answer for an address that has since been replaced must not cover the newer picture.
    if (address != m_imagePath)
        return;
    setImage(OwnImage::decode(data));
}

void MTWebImageView::imageDownloaderDidFailedDownloadImage(const QString &)
{
    setImage({});
    removeOverlay();
}

void MTWebImageView::showOverlay()
{
    if (!m_overlay) {
        m_overlay = new QProgressBar(this);
        m_overlay->setRange(0, 0);
        m_overlay->setTextVisible(false);
        m_overlay->setAccessibleName(Localizer::string(QStringLiteral("Loading")));
    }
    m_overlay->setGeometry(8, height() / 2 - 6, width() - 16, 12);
    m_overlay->show();
    // A download that never answers does not keep the overlay up.
    QTimer::singleShot(30000, m_overlay, [overlay = m_overlay] { overlay->hide(); });
}

void MTWebImageView::removeOverlay()
{
    if (m_overlay)
        m_overlay->hide();
}

void MTWebImageView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasImage() || event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MTWebImageView::dropEvent(QDropEvent *event)
{
    QImage picture;
    if (event->mimeData()->hasImage()) {
        picture = qvariant_cast<QImage>(event->mimeData()->imageData());
    } else if (!event->mimeData()->urls().isEmpty() && event->mimeData()->urls().first().isLocalFile()) {
        const QString path = event->mimeData()->urls().first().toLocalFile();
        QString error;
        picture = OwnImage::readChosen(path, QSize(), &error);
        if (picture.isNull()) {
            // Said once the drop is over: a message box must not open inside it.
            QTimer::singleShot(0, this, [self = QPointer<MTWebImageView>(this), path, error] {
                if (self && self->m_delegate)
                    self->m_delegate->pictureFileRefused(path, error);
            });
            return;
        }
    }
    if (picture.isNull())
        return;
    event->acceptProposedAction();
    // m_imagePath keeps its former value here, but setImage clears the stored-file flag, so
    // saveImage writes the dropped picture to a new file instead of returning the old path.
    setImage(picture);
    if (m_delegate)
        m_delegate->imagePathDidChange();
}

void MTWebImageView::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Scaled from the full picture, not from the shown pixmap, so repeated resizing does not lose
    // detail.
    if (!m_image.isNull())
        setPixmap(QPixmap::fromImage(m_image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
