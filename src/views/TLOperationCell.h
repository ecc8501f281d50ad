#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

// A table cell showing one four-state skin-slice button (normal, hover, pressed, disabled) 5 points from
// the cell's left edge, vertically centred; a press on the image followed by a release anywhere emits
// clicked() for the row.
//
// Whether a row's button is hidden or hovered is the owner's to say: per row through the model roles
// HiddenRole and MouseOverRole (booleans), else through the cell's own flags. A new cell is hidden
// until its owner unhides it. Disabled rows (without Qt::ItemIsEnabled) show the disabled slice.
class TLOperationCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Role { HiddenRole = Qt::UserRole + 0x7101, MouseOverRole };

    explicit TLOperationCell(QObject *parent = nullptr);

    QString imageName() const { return imageName_; }
    void setImageName(const QString &sheet) { imageName_ = sheet; }
    QString normalSliceName() const { return normalSliceName_; }
    void setNormalSliceName(const QString &name) { normalSliceName_ = name; }
    QString hoverSliceName() const { return hoverSliceName_; }
    void setHoverSliceName(const QString &name) { hoverSliceName_ = name; }
    QString downSliceName() const { return downSliceName_; }
    void setDownSliceName(const QString &name) { downSliceName_ = name; }
    QString disableSliceName() const { return disableSliceName_; }
    void setDisableSliceName(const QString &name) { disableSliceName_ = name; }
    bool isHidden() const { return hidden_; }
    // Stores the flag and repaints the views showing the cell.
    void setHidden(bool hidden);
    bool mouseOver() const { return mouseOver_; }
    void setMouseOver(bool over) { mouseOver_ = over; }

    // The slice for a row in its present state.
    QString currentSliceName(const QModelIndex &index) const;
    // The image's rectangle for a cell rectangle.
    QRectF imageRect(const QRectF &cell, const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

Q_SIGNALS:
    void clicked(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool rowHidden(const QModelIndex &index) const;

    QString imageName_;
    QString normalSliceName_, hoverSliceName_, downSliceName_, disableSliceName_;
    bool hidden_ = true;
    bool mouseOver_ = false;
    QPersistentModelIndex pressed_; // the row whose image is being pressed
    QPointer<QObject> tracked_; // the viewport watched for the release
};
