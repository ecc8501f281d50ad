/*
 * Parses the effect XML into a list of entries and serves one process-wide copy of it. Lookups by
 * GUID go through shared(), which prefers an installed list and otherwise fills the cached one
 * through load(). Both lists sit behind one mutex, and callers get copies, so they can read them
 * without the lock. Failures inside load() come back as an empty list, which shared() takes as not
 * loaded yet.
 */
#include "VideoEffectCatalogue.h"

#include "IM_Logger.h"
#include "ResourcePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QXmlStreamReader>

namespace {

// The mutex guards both lists. An optional tells an installed empty list, which is served as it
// is, from no installed list.
struct CatalogueState
{
    QMutex mutex;
    std::optional<QList<VideoEffectEntry>> installed;
    QList<VideoEffectEntry> loaded;
};

CatalogueState &catalogueState()
{
    static CatalogueState state;
    return state;
}

// The texts of the first "Caption", "GUID", "ThumbFileName" and "FilterGraph" children of the
// "PlugInfo" element the reader stands on; it is left on that element's end.
struct PlugInfoTexts
{
    std::optional<QString> caption, guid, thumbnail, graph;
};

PlugInfoTexts readPlugInfo(QXmlStreamReader &xml)
{
    PlugInfoTexts texts;
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        std::optional<QString> *slot = nullptr;
        if (name == QLatin1String("Caption"))
            slot = &texts.caption;
        else if (name == QLatin1String("GUID"))
            slot = &texts.guid;
        else if (name == QLatin1String("ThumbFileName"))
            slot = &texts.thumbnail;
        else if (name == QLatin1String("FilterGraph"))
            slot = &texts.graph;
        // The first element of a name wins even when its text is empty. Both branches consume the
        // whole element, so the loop goes on at the next sibling.
        if (slot && !*slot)
            *slot = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else
            xml.skipCurrentElement();
    }
    return texts;
}

// A bare character test: "hflip,vflip" passes, "[a]hflip" does not, and a quoted ';' is refused
// too. An empty graph passes.
bool isPlainChain(const QString &graph)
{
    return !graph.contains(QLatin1Char(';')) && !graph.contains(QLatin1Char('[')) && !graph.contains(QLatin1Char(']'));
}

} // namespace

QList<VideoEffectEntry> VideoEffectCatalogue::load(const QString &file, const QString &thumbnailFolder)
{
    const QFileInfo info(file);
    if (!info.exists() || info.isDir()) {
        IM_Logger::error(QStringLiteral("Video effect catalogue missing or a folder: %1").arg(file));
        return {};
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        IM_Logger::error(QStringLiteral("Video effect catalogue unreadable: %1: %2").arg(file, in.errorString()));
        return {};
    }
    const QString folder = QDir::cleanPath(thumbnailFolder) + QLatin1Char('/');
    QList<VideoEffectEntry> entries {{QStringLiteral("None"), QString(), folder + QStringLiteral("None.png"), {}}};
    bool sawPlugInfo = false;
    QXmlStreamReader xml(&in);
    if (xml.readNextStartElement()) {
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("PlugInfo")) {
                xml.skipCurrentElement();
                continue;
            }
            // Set before the texts are checked, so a file whose filters are all incomplete still
            // yields the "None" entry alone, not a failure.
            sawPlugInfo = true;
            const PlugInfoTexts texts = readPlugInfo(xml);
            if (!texts.caption || !texts.guid || !texts.thumbnail || texts.caption->isEmpty() || texts.guid->isEmpty()
                || texts.thumbnail->isEmpty())
                continue;
            QString graph = texts.graph.value_or(QString()).trimmed();
            if (!isPlainChain(graph)) {
                IM_Logger::error(
                    QStringLiteral("Video effect %1 has a filter graph that is not one chain").arg(*texts.guid));
                graph.clear();
            }
            entries.append({*texts.caption, *texts.guid, folder + *texts.thumbnail, graph});
        }
    }
    // The loops above end the same way on a parse error as at the end of the data, so only this
    // check tells them apart. Entries read before the error are dropped.
    if (xml.hasError()) {
        IM_Logger::error(QStringLiteral("Video effect catalogue %1 is not readable XML: %2 (line %3)")
                             .arg(file, xml.errorString())
                             .arg(xml.lineNumber()));
        return {};
    }
    if (!sawPlugInfo) {
        IM_Logger::error(QStringLiteral("Video effect catalogue %1 holds no filters").arg(file));
        return {};
    }
    return entries;
}

QString VideoEffectCatalogue::defaultFile()
{
    return resourcePath(QStringLiteral("EffectPlug/VideoEffect.xml"));
}

QString VideoEffectCatalogue::defaultThumbnailFolder()
{
    return resourcePath(QStringLiteral("NewEffectImage"));
}

QList<VideoEffectEntry> VideoEffectCatalogue::shared()
{
    CatalogueState &state = catalogueState();
    const QMutexLocker lock(&state.mutex);
    if (state.installed)
        return *state.installed;
    // Loading happens under the lock, so threads arriving together wait for one parse instead of
    // each starting their own.
    if (state.loaded.isEmpty())
        state.loaded = load(defaultFile(), defaultThumbnailFolder());
    return state.loaded;
}

void VideoEffectCatalogue::setShared(std::optional<QList<VideoEffectEntry>> entries)
{
    CatalogueState &state = catalogueState();
    const QMutexLocker lock(&state.mutex);
    // The loaded list is left alone, so std::nullopt brings it back without another parse if it
    // was filled.
    state.installed = std::move(entries);
}

std::optional<VideoEffectEntry> VideoEffectCatalogue::entryForGuid(const QString &guid)
{
    if (guid.isEmpty())
        return std::nullopt;
    const auto entries = shared();
    for (const auto &entry : entries) {
        if (entry.guid == guid)
            return entry;
    }
    return std::nullopt;
}
