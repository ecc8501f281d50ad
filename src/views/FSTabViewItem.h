#pragma once

#include <QRectF>
#include <QString>
#include <QVariant>

#include <memory>

// One tab of a tab strip: its label, a fixed identifier, the owner's payload and the rectangle the
// strip gave it.
class FSTabViewItem
{
public:
    FSTabViewItem(const QString &label, qint64 identifier)
        : lable_(label)
        , identifier_(identifier)
    {
    }
    static std::unique_ptr<FSTabViewItem> tabViewItemWithLabel(const QString &label, qint64 identifier)
    {
        return std::make_unique<FSTabViewItem>(label, identifier);
    }

    QString lable() const { return lable_; }
    void setLable(const QString &label) { lable_ = label; }
    qint64 identifier() const { return identifier_; }
    QRectF tabRect() const { return tabRect_; }
    void setTabRect(const QRectF &rect) { tabRect_ = rect; }
    QVariant userInfo() const { return userInfo_; }
    void setUserInfo(const QVariant &info) { userInfo_ = info; }

private:
    QString lable_;
    qint64 identifier_;
    QRectF tabRect_;
    QVariant userInfo_;
};
