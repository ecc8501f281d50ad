/*
 * Makes output titles that fit a file name and stay clear of ones in use, and writes them into an
 * item. setTitle is the only function here that changes an item: it settles the extension first,
 * because fitted has to leave room for it, then builds title and name from the same fitted string
 * so that they cannot drift apart. fitted and unusedTitle both split a title through baseTitle, so
 * they agree on what counts as a counter.
 */
#include "OutputTitle.h"

#include "EncFormatMgr.h"
#include "IM_MediaItem.h"
#include "NumberedTitle.h"
#include "OutputFileName.h"

namespace OutputTitle {

namespace {

// Bytes kept free in a title for the extension and a counter added later (".webm" is the longest
// extension of the catalogue).
constexpr int kExtensionRoom = 8;

} // namespace

QString fitted(const QString &title, const QString &extension)
{
    // The counter and the marks stay whole; the cut falls in what is before them.
    QString head = baseTitle(title);
    // "_converted" is tried before "_Merge", so "clip_Merge_converted(2)" is reduced to the head
    // "clip" and the tail "_Merge_converted(2)", while "clip_converted_Merge" loses only "_Merge".
    // The size test keeps a title that is nothing but a mark from ending up with an empty head.
    for (const QString &mark : {kConvertedSuffix, kMergeSuffix}) {
        if (head.endsWith(mark) && head.size() > mark.size())
            head.chop(mark.size());
    }
    const QString tail = title.mid(head.size());
    return OutputFileName::fitTitle(head, tail + extension) + tail;
}

QString extensionOf(const QString &outputName)
{
    const qsizetype dot = outputName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : outputName.mid(dot + 1);
}

void setTitle(IM_MediaItem &item, const QString &title)
{
    QString ext;
    if (const auto *catalogue = EncFormatMgr::sharedManager()) {
        if (const auto format = catalogue->formatItemForID(item.formatId()))
            ext = format->formatExt();
    }
    if (ext.isEmpty()) {
        const QString old = extensionOf(item.dstName());
        // extensionOf drops the dot, so it is put back here; with no old extension either, ext
        // stays empty and the name equals the title.
        if (!old.isEmpty())
            ext = QLatin1Char('.') + old;
    }
    const QString safe = fitted(title, ext);
    item.setDstTitle(safe);
    item.setDstName(safe + ext);
}

QString baseTitle(const QString &title)
{
    return NumberedTitle::withoutCounter(title);
}

QString unusedTitle(const QString &title, const std::function<bool(const QString &)> &isUsed)
{
    if (!isUsed(title))
        return title;
    // Counting restarts from the bare title: a taken "clip(3)" tries "clip(1)" next, not "clip(4)"
    // or "clip(3)(1)".
    const QString base = baseTitle(title);
    for (qint64 n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1(%2)").arg(base).arg(n);
        if (!isUsed(candidate))
            return candidate;
    }
}

bool hasConvertedSuffix(const QString &title)
{
    return title.endsWith(kConvertedSuffix);
}

QString withConvertedSuffix(const QString &title)
{
    return hasConvertedSuffix(title) ? title : title + kConvertedSuffix;
}

QString sanitized(const QString &title)
{
    QString out = title;
    out.replace(QLatin1Char(':'), QLatin1Char('-'));
    return OutputFileName::fitTitle(out, QString(), OutputFileName::kTemporaryReserve + kExtensionRoom);
}

} // namespace OutputTitle
