#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

// Thumbnail pictures for the rows of a long list, read off the main thread. image() answers at once
// from memory, or with a null image while the file is being read (imageReady follows) or when it
// cannot be read. Keeps the most recently used pictures, scaled to fit the row's box.
//
// Pictures are read by two low-priority threads of the cache's own, newest request first: rows that
// scrolled past wait behind the rows on screen, and the readers never crowd out the main thread.
class ThumbnailImageCache : public QObject
{
    Q_OBJECT
public:
    explicit ThumbnailImageCache(QSize boxSize, QObject *parent = nullptr);
    ~ThumbnailImageCache() override;

    QImage image(const QString &path);
    // Reads again on the next request (the file changed).
    void forget(const QString &path);
    // Reads again on the next request when the last read found no picture: a picture made since under
    // the same name (the one set aside, made anew) is shown, while the pictures read stay as they are.
    void retryUnreadable(const QString &path) { unreadable_.remove(path); }
    bool isLoading(const QString &path) const { return pending_.contains(path); }

Q_SIGNALS:
    void imageReady(const QString &path);

private:
    void arrived(const QString &path, const QImage &image);

    QSize pixelBox_;
    QCache<QString, QImage> images_;
    QSet<QString> pending_;
    QSet<QString> unreadable_;
    int nextPriority_ = 0;
    QThreadPool readers_;
};
