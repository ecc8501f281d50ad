#pragma once

#include <QStyledItemDelegate>

// The text-and-image table cell with an install overlay: the item's install image over its image and a
// pie covering the part not yet installed. The install image comes from InstallImageRole and the
// progress (per cent) from ProgressRole; a progress outside 0..100 draws no overlay.
class MiddleTextAndInstallImageCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int InstallImageRole = Qt::UserRole + 0x4d48;
    static constexpr int ProgressRole = Qt::UserRole + 0x4d49;

    explicit MiddleTextAndInstallImageCell(QObject *parent = nullptr);

    void setDirect(int direct) { direct_ = direct; }
    int direct() const { return direct_; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QColor pieColor();

private:
    int direct_ = 1;
};
