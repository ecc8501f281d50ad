/*
 * Sets the identity only; the parent and both lists start empty.
 */
#include "FormatCategory.h"

FormatCategory::FormatCategory(int cID, const QString &title, const QString &pixID)
    : m_cID(cID)
    , m_title(title)
    , m_pixID(pixID)
{
}
