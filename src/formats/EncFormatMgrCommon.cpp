/*
 * Searches the catalogue's two category levels for the highest format ID.
 */
#include "EncFormatMgrCommon.h"

#include "EncFormatMgr.h"

#include <algorithm>

int Common::maxFormatID(const EncFormatMgr &catalogue, bool includeCustom)
{
    const QList<FormatCategoryPtr> categories = catalogue.formatCategorys();
    if (categories.isEmpty())
        return -1;
    // Stays -1 when there are categories but no format counts, for instance only custom ones with
    // includeCustom false.
    int maxID = -1;
    for (const FormatCategoryPtr &top : categories) {
        for (const FormatCategoryPtr &sub : top->children()) {
            for (const FormatItemPtr &format : sub->formatItems()) {
                if (format->isCustomFormat() && !includeCustom)
                    continue;
                maxID = std::max(maxID, format->iD());
            }
        }
    }
    return maxID;
}
