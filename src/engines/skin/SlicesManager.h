#pragma once

#include "SliceGeometry.h"

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <future>
#include <memory>
#include <mutex>
#include <optional>

// Where one slice lies in its sheet's atlas and how it stretches.
struct SliceInfo
{
    QString name;
    QRectF rect; // in points, in the atlas (origin top left)
    SliceGeometry::Caps caps; // zero caps mean "half the slice less one point" (SliceGeometry::defaultCaps)
    bool hasCaps = false;
};

// Hands out named images (slices) of named sheets of the current skin.
//
// A sheet is one XML file, "<sheet>.xml", that names a PNG atlas beside it and lists its slices:
//
//   <sheet name="MainSlice" image="MainSlice.png" scale="2">
//     <slice name="Slice-picture-03_" x="0" y="0" width="28" height="24"/>
//     <slice name="window-210_" x="40" y="0" width="30" height="32" left="8" top="8" right="8" bottom="8"/>
//   </sheet>
//
// Rectangles and caps are in points; the atlas holds scale pixels per point, and every slice handed out
// carries that scale as its device pixel ratio, so QImage::deviceIndependentSize() is the slice's size in
// points and painting it into a rectangle of that size is pixel exact on any screen. A sheet is known
// under the file name without ".xml" (the name attribute is informative).
//
// All of it is meant for the main thread; a mutex guards the tables anyway, so a stray call from a
// worker cannot corrupt them.
class SlicesManager
{
public:
    SlicesManager() = default;
    SlicesManager(const SlicesManager &) = delete;
    SlicesManager &operator=(const SlicesManager &) = delete;

    // The one process-wide manager.
    static SlicesManager &defaultManager();
    // Replaces the process-wide manager with a fresh, empty one (tests).
    static void resetDefaultManagerForTesting();

    // Makes the sheet of that file available. Adding a file that is already listed changes nothing.
    // A file for a sheet name that is already loaded from another file replaces that sheet. Returns
    // false (and logs) when the file cannot be read or is not a sheet; the list is then unchanged.
    bool addConfigFile(const QString &path);
    // Empties the list of configuration files (every sheet is forgotten).
    void removeAllConfigs();
    QStringList configFiles() const;

    // Decodes the atlases of these sheets of the process-wide manager on a background thread, so that
    // the first slices drawn from them do not decode the pictures on the caller's thread. A slice asked
    // for while its atlas is being decoded waits for that decode rather than starting another.
    static void preloadDefaultAtlases(const QStringList &sheetNames);
    // Whether the sheet's atlas has been decoded (by a preload or a first slice).
    bool isAtlasLoaded(const QString &sheetName) const;

    // The slice, or a null image when the sheet or the slice is unknown (or its atlas is unreadable).
    QImage sliceNamed(const QString &sliceName, const QString &sheetName) const;
    std::optional<SliceInfo> sliceInfo(const QString &sliceName, const QString &sheetName) const;
    // The slice's size in points; an empty size when unknown.
    QSizeF sliceSize(const QString &sliceName, const QString &sheetName) const;

    QStringList sheetNames() const;
    QStringList sliceNames(const QString &sheetName) const;

private:
    struct Sheet
    {
        QString file;
        QString atlasPath;
        qreal scale = 1;
        QHash<QString, SliceInfo> slices;
        QStringList order;
        mutable QImage atlas; // loaded on first use
        mutable bool atlasTried = false;
        mutable std::shared_future<QImage> preloaded; // a background decode under way or done
        mutable QHash<QString, QImage> cache;
    };

    static std::optional<Sheet> readSheet(const QString &path, QString *error);
    static QImage readAtlas(const QString &path);

    mutable std::mutex mutex_;
    QStringList files_;
    QHash<QString, Sheet> sheets_;
};
