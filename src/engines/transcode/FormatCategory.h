#pragma once

#include <QList>
#include <QString>

#include <memory>

class FormatCategory;
class FormatItem;
using FormatCategoryPtr = std::shared_ptr<FormatCategory>;
using FormatItemPtr = std::shared_ptr<FormatItem>;

// A category of the output-format catalogue. The catalogue has two levels of categories: top
// categories (cID 7 video, 8 audio, 1 devices, 5 web sites; their `children` are sub-categories) and
// sub-categories (their `formatItems` are the formats; `category` is the top category).
//
// Categories are made and changed only by EncFormatMgr, on the main thread; they live as long as the
// catalogue (held by shared pointers, so a holder never dangles).
class FormatCategory
{
public:
    FormatCategory(int cID, const QString &title, const QString &pixID);

    int cID() const { return m_cID; }
    QString title() const { return m_title; }
    QString pixID() const { return m_pixID; }
    // The top category of a sub-category; null for a top category.
    FormatCategoryPtr category() const { return m_parent.lock(); }
    bool isTopCategory() const { return m_parent.expired(); }
    // Sub-categories of a top category, in catalogue order.
    const QList<FormatCategoryPtr> &children() const { return m_children; }
    // Formats of a sub-category, in catalogue order (custom formats after the catalogue's own).
    const QList<FormatItemPtr> &formatItems() const { return m_formats; }

private:
    friend class EncFormatMgr;

    int m_cID = -1;
    QString m_title;
    QString m_pixID;
    std::weak_ptr<FormatCategory> m_parent;
    QList<FormatCategoryPtr> m_children;
    QList<FormatItemPtr> m_formats;
};
