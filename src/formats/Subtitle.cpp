/*
 * Builds the subtitle menu as a flat list, made afresh on each call with no state kept between
 * calls. Extended::isExternalSubtitleMode() picks the branch, and with it the kind of represented
 * object: strings for external files, integers for embedded subtitles.
 */
#include "Subtitle.h"

#include "IM_MediaItem.h"
#include "IM_MediaItemExtended.h"
#include "Localizer.h"

#include <QFileInfo>
#include <QHash>

QList<Subtitle::MenuEntry> Subtitle::appendSubtitleList(const IM_MediaItem &item)
{
    QList<MenuEntry> entries;
    const auto add = [&entries](const QString &title, const QVariant &object) {
        entries.append(MenuEntry {false, title, object});
    };
    if (Extended::isExternalSubtitleMode(item)) {
        if (item.mediaType() != IM_MediaItem::MediaTypeFile)
            return entries;
        const QString none = Localizer::string(QStringLiteral("No Subtitle"));
        const QString load = Localizer::string(QStringLiteral("Load Subtitle"));
        add(none, none);
        add(load, load);
        const QStringList &paths = item.externalSubtitlePathArray();
        if (paths.isEmpty())
            return entries;
        entries.append(MenuEntry {true, {}, {}});
        // Names are counted before any title is written, so the first of two equal names gets its
        // folder too: /a/x.srt and /b/x.srt become "x.srt -- a" and "x.srt -- b".
        QHash<QString, int> nameCount;
        for (const QString &path : paths)
            ++nameCount[QFileInfo(path).fileName()];
        const int k = Extended::externalSubtitleCountInTheSameDirOfMedia(item);
        for (int i = 0; i < paths.size(); ++i) {
            // With k = 2 and three files the separator precedes the third; when k equals the list
            // size, i never reaches it and no separator trails.
            if (k > 0 && i == k)
                entries.append(MenuEntry {true, {}, {}});
            const QFileInfo info(paths.at(i));
            QString title = info.fileName();
            if (nameCount.value(title) > 1)
                title += QStringLiteral(" -- %1").arg(QFileInfo(info.absolutePath()).fileName());
            add(title, paths.at(i));
        }
        return entries;
    }
    add(Localizer::string(QStringLiteral("No Subtitle")), -1);
    const QStringList descriptions = item.subtitleDescriptions();
    for (int i = 0; i < descriptions.size(); ++i)
        add(descriptions.at(i), i);
    return entries;
}
