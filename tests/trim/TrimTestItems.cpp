/*
 * Builds items with chosen trim sections and reads sections back as whole milliseconds, so tests
 * can compare them exactly.
 */
#include "TrimTestItems.h"

#include "FakeMediaLoader.h"

#include <cmath>

namespace TrimTestItems {

IM_MediaItemPtr item(double length, const QList<QPair<double, double>> &sections, bool video)
{
    IM_MediaItemPtr made = FakeMediaLoader::makeItem(QStringLiteral("/media/trim-test.mp4"), length, video, true);
    made->setDstTitle(QStringLiteral("trim-test"));
    // An empty list adds no section here.
    for (const auto &[start, len] : sections)
        made->addTrimSection(TrimSection::create(start, len));
    return made;
}

QList<QPair<qint64, qint64>> sectionsMs(const IM_MediaItem &item)
{
    QList<QPair<qint64, qint64>> out;
    // Rounding absorbs floating-point error: 2.9999999 s gives 3000, where a plain cast would give
    // 2999.
    for (const TrimSectionPtr &section : item.trimSections())
        out.append({qint64(std::llround(section->start() * 1000)), qint64(std::llround(section->length() * 1000))});
    return out;
}

} // namespace TrimTestItems
