#pragma once

#include <QList>
#include <QString>

#include <optional>

// One video filter of the catalogue.
struct VideoEffectEntry
{
    QString caption; // the filter's name
    QString guid; // what the effect record stores; empty for the "None" entry
    QString thumbnailPath; // full path of its thumbnail picture
    QString filterGraph; // the FFmpeg filter chain it applies; empty for "None" (or an unusable chain)
};

// The video filter catalogue: "VideoEffect.xml", a root element whose "PlugInfo" children each name
// one filter with "Caption", "GUID", "ThumbFileName" and "FilterGraph" elements. Thumbnails sit in
// a folder of their own ("NewEffectImage" in the resources).
//
// Entry 0 is always "None" (empty GUID, thumbnail "None.png"). A "PlugInfo" lacking a non-empty
// caption, GUID or thumbnail name is skipped. A missing file, a folder in its place, a file that is
// not XML or one without any "PlugInfo" is logged and gives an empty catalogue. A filter graph must
// be one plain chain (no ';' or link labels) so that it can sit inside a longer chain; an entry whose
// graph is not is kept for the picker, without a graph, and logged.
class VideoEffectCatalogue
{
public:
    static QList<VideoEffectEntry> load(const QString &file, const QString &thumbnailFolder);

    // The application's catalogue file and thumbnail folder in the resources.
    static QString defaultFile();
    static QString defaultThumbnailFolder();

    // The catalogue of the process: loaded from the resources on first use and kept; an empty load is
    // tried again on the next use. Safe from any thread.
    static QList<VideoEffectEntry> shared();
    // Installs a catalogue in place of the loaded one (tests); std::nullopt returns to loading.
    static void setShared(std::optional<QList<VideoEffectEntry>> entries);

    // The first entry with that GUID in the shared catalogue; nothing for an empty or unknown GUID.
    static std::optional<VideoEffectEntry> entryForGuid(const QString &guid);
};
