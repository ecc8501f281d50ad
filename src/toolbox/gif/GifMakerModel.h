#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

// The GIF maker without its window: the session's private work folder, the prepared photos, the
// destination name, and the making of a GIF by the gifmill program from a list of frame files.
//
// A GIF is made by writing the request ("makegif.plist", written atomically into the work folder)
// and running gifmill with the request's path as its one argument (an argument list, never a shell).
// It counts as made only when gifmill ends with status 0 and a new GIF file is at the destination;
// gifmill writes a staged file and renames it over the destination, so an old GIF there survives a
// failed run.
class GifMakerModel
{
public:
    static constexpr int kMaxPhotos = 20;
    static constexpr double kVideoDelay = 0.25;
    static inline const QString kDelayTimeKey = QStringLiteral("GIFMakerDelayTime");
    static inline const QString kKeepProportionKey = QStringLiteral("GIFMakerKeepPhotoProportion");

    // Results of generateGIF.
    enum Result { Made = 0, RequestNotWritten = -1, NotMade = -3 };

    GifMakerModel();
    // The work folder goes with the model (the window and whatever worker still uses it).
    ~GifMakerModel();
    GifMakerModel(const GifMakerModel &) = delete;
    GifMakerModel &operator=(const GifMakerModel &) = delete;
    // A fresh private (0700) folder for this window's request, prepared photos and video frames.
    QString workFolder() const { return m_workFolder; }

    // The gifmill program: beside the application, unless one was set.
    static QString gifMillPath();
    static void setGifMillPath(const QString &path);

    // The photo tab's delay: the "GIFMakerDelayTime" default in milliseconds / 1000, or 0.5 s.
    static double photoDelayTime();
    // "<folder>/<name>_NNNNNN.<ext>" with the first counter value that names no file; the counter is
    // one per process and never goes back. The folder is created when missing.
    static QString renamePath(const QString &folder, const QString &fileName);
    // The default GIF name: the application's display name with ".GIF".
    static QString defaultGifName();

    // Prepares one photo into the work folder; empty when it cannot be prepared. Photos of the same
    // file name get copies of their own. Serialised process-wide; any thread.
    QString prepareThumbnailWithPhotoPath(const QString &photoPath) const;
    // Prepares the first (20 - present) photos, in order, leaving out those that fail.
    QStringList preparePhotos(const QStringList &photoPaths, int present) const;

    // The destination of a GIF saved under the path chosen in the save panel: the path itself when its
    // extension is "gif" (any case; a file already there, which the panel asked about, is kept until the
    // new GIF replaces it); otherwise the name typed with ".gif" added, in the same folder, or, when a
    // file of that name is there already (nobody was asked about it), "<name>_NNNNNN.gif" beside it.
    static QString destinationFor(const QString &chosenPath);

    // Makes the GIF (blocks: run it off the main thread). progress receives steps (0.1, 0.2) as the
    // work advances.
    int generateGIF(const QStringList &frames, double delayTime, const QString &gifPath,
                    const std::function<void(double step)> &progress = {}) const;

private:
    QString m_workFolder;
};
