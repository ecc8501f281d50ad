/*
 * Builds the texts shown around a device import: the size and selection status, the title while
 * copying, and the report of files that failed to load. The functions keep no state and work only
 * from the nodes or failure entries passed in. A failure entry is either a plain path or a map
 * from the loader, so the name has to be drawn out of it before it can be listed.
 */
#include "DeviceMediaTexts.h"

#include "LocalizedPlural.h"
#include "Localizer.h"
#include "MediaLoadResults.h"
#include "TextFormatting.h"
#include "ZQMediaLoader.h"

#include <QFileInfo>
#include <QVariantMap>

namespace DeviceMediaTexts {

namespace {

constexpr int kListedFailedFiles = 3;
const QString kLineBreak = QStringLiteral("\r\n");

// The loader reports a plain failed file by its path and a named entry as a map.
QString failedEntryName(const QVariant &entry)
{
    if (entry.typeId() == QMetaType::QString)
        return entry.toString();
    // An entry of another type gives an empty name, which loadFailureText leaves out of its list.
    if (entry.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap map = entry.toMap();
    const QString name = map.value(ZQMediaLoaderKeys::NameKey).toString();
    return name.isEmpty() ? map.value(ZQMediaLoaderKeys::FileNameIDKey).toString() : name;
}

} // namespace

QList<ZQMediaNodePtr> selectedNodes(const QList<ZQMediaNodePtr> &nodes)
{
    QList<ZQMediaNodePtr> selected;
    for (const ZQMediaNodePtr &node : nodes) {
        if (node && node->isSelected())
            selected << node;
    }
    return selected;
}

QString sizeStringOfMediaItems(const QList<ZQMediaNodePtr> &nodes)
{
    qint64 total = 0;
    for (const ZQMediaNodePtr &node : nodes) {
        if (node)
            total += node->size();
    }
    return convertSizeToMacOSString(total);
}

QString selectionStatusText(const QList<ZQMediaNodePtr> &nodes, const QList<int> &selectedRows)
{
    QList<ZQMediaNodePtr> selected;
    for (int row : selectedRows) {
        // Rows outside the list are dropped. If none is left, the text falls back to the one for
        // the whole list.
        if (row >= 0 && row < nodes.size())
            selected << nodes.at(row);
    }
    const QString total = QString::number(nodes.size());
    // With 2 of 5 rows selected, the numbers are 2 and 5, and the size is that of the 2 selected
    // nodes alone.
    if (!selected.isEmpty())
        return MediaLoadResults::fillMarkers(
            QStringLiteral("%d of %d item(s), %@"),
            {QString::number(selected.size()), total, sizeStringOfMediaItems(selected)});
    if (nodes.isEmpty())
        return {};
    // "1 items" reads wrong: the count picks the table's singular or plural form.
    return localizedPlural(QStringLiteral("%d items, %@"), nodes.size())
        .replace(QLatin1String("%@"), sizeStringOfMediaItems(nodes));
}

QString addingTitle(int index, int count, const QString &devicePath)
{
    // The index counts from 0 but is shown from 1: index 0 of 3 reads "(1/3)".
    return MediaLoadResults::fillMarkers(
        QStringLiteral("Adding Files(%d/%d): %@"),
        {QString::number(index + 1), QString::number(count), QFileInfo(devicePath).fileName()});
}

QString loadFailureText(const QVariantList &failed)
{
    const qsizetype count = failed.size();
    const bool several = count >= 2;
    QString text = MediaLoadResults::fillMarkers(
        QStringLiteral("Loading completed. %d %@ failed to load! The failed %@:"),
        {QString::number(count), Localizer::string(several ? QStringLiteral("files") : QStringLiteral("file")),
         Localizer::string(several ? QStringLiteral("files are") : QStringLiteral("file is"))});
    text += kLineBreak;
    for (qsizetype i = 0; i < count && i < kListedFailedFiles; ++i) {
        const QString name = failedEntryName(failed.at(i));
        // A nameless entry adds no line, yet it uses up one of the three places and stays in the
        // total above.
        if (name.isEmpty())
            continue;
        text += QFileInfo(name).fileName();
        // The break separates names: with 2 failed files it follows the first and not the second.
        if (i != count - 1)
            text += kLineBreak;
    }
    if (count >= kListedFailedFiles)
        text += kLineBreak + QStringLiteral("......") + kLineBreak;
    return text;
}

QStringList failedFileLabels(const QVariantList &failed, const QString &loadType, const QStringList &audioList)
{
    QStringList labels;
    for (const QVariant &entry : failed) {
        const QString name = entry.typeId() == QMetaType::QString
            ? entry.toString()
            : entry.toMap().value(ZQMediaLoaderKeys::NameKey).toString();
        // Entries without a name get no label, so the result can be shorter than the failure list
        // and must not be matched to it by index.
        if (!name.isEmpty())
            labels << MediaLoadResults::failureLabel(loadType, name, audioList);
    }
    return labels;
}

} // namespace DeviceMediaTexts
