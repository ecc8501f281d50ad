#pragma once

#include "ThemeColor.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVariant>

// One tab-like item of the self-drawn toolbar: an identifier, a label, images and skin slices per
// state, a tag, an enabled flag, and the triggered() signal that stands for its target and action.
// The bar keeps the selected, hovered and pressed flags up to date.
class ZQToolBarItem : public QObject
{
    Q_OBJECT
public:
    explicit ZQToolBarItem(const QString &itemIdentifier, QObject *parent = nullptr);

    QString itemIdentifier() const { return identifier_; }
    QString label() const { return label_; }
    void setLabel(const QString &label) { label_ = label; }
    // The normal image.
    QImage image() const { return image_; }
    void setImage(const QImage &image) { image_ = image; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    QVariant itemData() const { return itemData_; }
    void setItemData(const QVariant &data) { itemData_ = data; }
    QColor labelColor() const { return labelColor_; }
    void setLabelColor(const QColor &color) { labelColor_ = color; }
    QFont labelFont() const { return labelFont_; }
    void setLabelFont(const QFont &font) { labelFont_ = font; }
    int imageHorMargin() const { return imageHorMargin_; }
    void setImageHorMargin(int margin) { imageHorMargin_ = margin; }
    // 0 label only, 1 image only, 2 image then label, 3 image above label, 4 label over an image or a
    // slice, 5 image above label centred as a group over a state slice.
    int imagePosition() const { return imagePosition_; }
    void setImagePosition(int position) { imagePosition_ = position; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }
    QFont selectedFont() const { return selectedFont_; }
    void setSelectedFont(const QFont &font) { selectedFont_ = font; }
    QImage selectedImage() const { return selectedImage_; }
    void setSelectedImage(const QImage &image) { selectedImage_ = image; }
    QColor selectedLabelColor() const { return selectedLabelColor_; }
    void setSelectedLabelColor(const QColor &color) { selectedLabelColor_ = color; }
    QImage alternateImage() const { return alternateImage_; }
    void setAlternateImage(const QImage &image) { alternateImage_ = image; }
    bool isMouseDown() const { return mouseDown_; }
    void setMouseDown(bool down) { mouseDown_ = down; }
    bool isMouseOver() const { return mouseOver_; }
    void setMouseOver(bool over) { mouseOver_ = over; }
    QImage disabledImage() const { return disabledImage_; }
    void setDisabledImage(const QImage &image) { disabledImage_ = image; }
    // A hidden item takes no room and cannot be hit.
    bool isVisabled() const { return visabled_; }
    void setVisabled(bool visible) { visabled_ = visible; }
    // The skin sheet of the slices and the slice per state.
    QString imageName() const { return imageName_; }
    void setImageName(const QString &sheet) { imageName_ = sheet; }
    QString normalSliceName() const { return normalSliceName_; }
    void setNormalSliceName(const QString &name) { normalSliceName_ = name; }
    QString hoverSliceName() const { return hoverSliceName_; }
    void setHoverSliceName(const QString &name) { hoverSliceName_ = name; }
    QString downSliceName() const { return downSliceName_; }
    void setDownSliceName(const QString &name) { downSliceName_ = name; }
    QString disabledSliceName() const { return disabledSliceName_; }
    void setDisabledSliceName(const QString &name) { disabledSliceName_ = name; }
    // 1 three-part, 2 nine-part, anything else the whole slice.
    int drawMode() const { return drawMode_; }
    void setDrawMode(int mode) { drawMode_ = mode; }
    // A red dot badge.
    bool isNewOrHot() const { return newOrHot_; }
    void setNewOrHot(bool hot) { newOrHot_ = hot; }
    // The whole rectangle of an item of position 5, as last drawn (bar coordinates, y down).
    QRectF icoFrame() const { return icoFrame_; }
    void setIcoFrame(const QRectF &frame) { icoFrame_ = frame; }
    bool isClickHideNewOrHot() const { return clickHideNewOrHot_; }
    void setClickHideNewOrHot(bool hide) { clickHideNewOrHot_ = hide; }

    // The image and the slice of the present state: disabled, then selected, then hovered, then
    // normal; a state without its own falls back to the normal one.
    QImage currentImage() const;
    QString currentSliceName() const;

Q_SIGNALS:
    // A click selected the item (or hit it on a bar whose items are never selected).
    void triggered(ZQToolBarItem *item);

private:
    QString identifier_;
    QString label_;
    QImage image_;
    int tag_ = 0;
    bool enabled_ = true;
    QVariant itemData_;
    QColor labelColor_;
    QFont labelFont_;
    int imageHorMargin_ = 5;
    int imagePosition_ = 2;
    bool selected_ = false;
    QFont selectedFont_;
    QImage selectedImage_;
    QColor selectedLabelColor_ = ThemeColor::toolbarSelectedLabelColor();
    QImage alternateImage_;
    bool mouseDown_ = false;
    bool mouseOver_ = false;
    QImage disabledImage_;
    bool visabled_ = true;
    QString imageName_;
    QString normalSliceName_, hoverSliceName_, downSliceName_, disabledSliceName_;
    int drawMode_ = 0;
    bool newOrHot_ = false;
    QRectF icoFrame_;
    bool clickHideNewOrHot_ = true;
};
