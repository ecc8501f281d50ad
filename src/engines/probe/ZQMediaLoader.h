#pragma once

#include "IM_MediaItem.h"
#include "ZQMediaLoaderDelegate.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <cstdint>
#include <memory>

// User-info keys of the loader's callbacks (see ZQMediaLoaderDelegate).
namespace ZQMediaLoaderKeys {
inline const QString CurrentFileKey = QStringLiteral("CurrentFileKey");
inline const QString LoadedFileCountKey = QStringLiteral("LoadedFileCountKey");
inline const QString AllLoadFiesCountKey = QStringLiteral("AllLoadFiesCountKey");
inline const QString IsDVDKey = QStringLiteral("isDVD");
inline const QString LoadedItemsKey = QStringLiteral("LoadedItemsKey"); // IM_MediaItemList
inline const QString FailLoadFilesKey = QStringLiteral("FailLoadFilesKey"); // QVariantList
// Why each failed file failed, where the probe said: its path -> int(MediaProbe::ProbeError).
inline const QString FailReasonsKey = QStringLiteral("FailReasonsKey"); // QVariantMap
inline const QString CancelItemsKey = QStringLiteral("CancelItemsKey"); // QVariantList of files
inline const QString IsCancelKey = QStringLiteral("isCancel");
inline const QString DVDPathKey = QStringLiteral("DVDPathKey");
// In a failed-file entry that is a map:
inline const QString NameKey = QStringLiteral("name");
inline const QString PathKey = QStringLiteral("path");
inline const QString FileNameIDKey = QStringLiteral("FileNameID");
inline const QString ErrorTypeKey = QStringLiteral("ErrorType");
} // namespace ZQMediaLoaderKeys

// Turns paths into media items, in the background. One shared loader serves the whole app
// (`defaultMediaLoader`); tests install their own with `setDefaultMediaLoader`.
//
// A load is a request: a list of files (`loadFiles`) or one disc (`loadDVD`), a fast-load type and a
// delegate. Requests run one after another in the order they were made; each is probed on the
// loader's own thread and reported to its delegate on the main thread in the order
// ZQMediaLoaderDelegate describes. Every request ends with mediaLoaderDidEndLoad, also when it is
// cancelled, refused or its files all fail.
//
// Files: a file entry is a path (QString) or a map with "path" and "name" (a QVariantMap). Media files
// are probed with FFmpeg; DVD sources in a file list (an ".iso" image, a ".dvdmedia" bundle, a DVD
// folder, an IFO or BUP file) are read as discs, an IFO/BUP file giving the titles of its title set.
// DRM-protected kinds ("m4p", "aa", "aax") are refused without probing and reported as failed with
// "ErrorType" 2. Each file has a time limit (perFileTimeLimit); a file that exceeds it fails.
//
// Results at the end (mediaLoaderDidEndLoad):
//   "LoadedItemsKey"   IM_MediaItemList: the kept items in file order
//   "FailLoadFilesKey" QVariantList: a failed file's path, or a map {"name": path or the entry's
//                      name, "path": path, "ErrorType": 2} for a refused DRM file and for an entry
//                      given as a map
//   "CancelItemsKey"   QVariantList: the file entries not loaded because of a cancel
//   "isCancel"         bool; "isDVD" bool; "DVDPathKey" the disc's path (DVD loads)
//
// Call the loader on the main thread.
class ZQMediaLoader
{
public:
    using RequestId = std::uint64_t;

    // Fast-load types.
    static constexpr int LoadMediaFiles = 0; // media files: the full probe
    static constexpr int LoadSubtitleFiles = 1; // a row's external subtitle files

    virtual ~ZQMediaLoader() = default;

    // The shared loader, created on first use (call it first on the main thread).
    static ZQMediaLoader &defaultMediaLoader();
    // Replaces the shared loader (tests); nullptr returns to a fresh real loader on next use.
    static void setDefaultMediaLoader(std::unique_ptr<ZQMediaLoader> loader);

    // 1 while a request is queued or running, else 0.
    virtual int mediaLoadState() const = 0;

    // Starts loading files; returns the request's id. An empty list still gives a start and an end.
    virtual RequestId loadFiles(const QVariantList &files, int fastLoadType, ZQMediaLoaderDelegate *delegate) = 0;
    RequestId loadFiles(const QStringList &paths, int fastLoadType, ZQMediaLoaderDelegate *delegate);
    // Starts loading one disc: a DVD folder, ".dvdmedia" bundle or ".iso" image.
    virtual RequestId loadDVD(const QString &path, ZQMediaLoaderDelegate *delegate) = 0;

    // Cancels every request, whoever made it; each still ends with mediaLoaderDidEndLoad ("isCancel").
    virtual void cancelLoads() = 0;
    // Cancels one request (nothing when it already ended).
    virtual void cancelLoad(RequestId request) = 0;

    // The time one file may take before it counts as failed (default 30 s).
    virtual void setPerFileTimeLimit(std::chrono::milliseconds limit) = 0;
    virtual std::chrono::milliseconds perFileTimeLimit() const = 0;

    // Reads "LoadedItemsKey" from an end user info.
    static IM_MediaItemList loadedItems(const QVariantMap &userInfo);
    // The path of a file entry (a path, or the "path" of a map).
    static QString pathOfFile(const QVariant &file);
};
