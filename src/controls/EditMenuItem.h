#pragma once

#include "ImageRef.h"

#include <QColor>
#include <QFont>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

// One row of the drop menu: a title, an optional check image (shown while selected), a hover look and
// an action; or a separator. The menu lays the rows out and routes the pointer to them.
class EditMenuItem : public QWidget
{
    Q_OBJECT
public:
    using Action = std::function<void(EditMenuItem *)>;

    // A title row, or null for a null title.
    static std::unique_ptr<EditMenuItem> withTitle(const QString &title, Action action = {});
    static std::unique_ptr<EditMenuItem> separator();

    QString title() const { return title_; }
    void setTitle(const QString &title);
    bool isSeparator() const { return separator_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    void setTitleFont(const std::optional<QFont> &font, const std::optional<QColor> &color);
    QVariant representedObject() const { return representedObject_; }
    void setRepresentedObject(const QVariant &object) { representedObject_ = object; }
    bool isEnable() const { return enabled_; }
    void setIsEnable(bool enable);
    bool isSelected() const { return selected_; }
    void setIsSelected(bool selected);
    void setSelectImage(const QImage &image);
    void setHightlightSelectImage(const QImage &image);
    ImageRef selectImage() const;
    ImageRef hightlightSelectImage() const;

    // The hover look: set without a repaint by the owner, with one by the pointer.
    void highlight() { hovered_ = true; }
    void setHovered(bool hovered);
    bool isHovered() const { return hovered_; }

    // Runs the action when the row is enabled.
    void sendTargetAction();

    // The row's frame in its menu's coordinates (y up in an image menu, y down in a box) and the
    // title's rectangle in the row (y up).
    QRectF layoutFrame() const { return frame_; }
    QRectF titleRect() const { return titleRect_; }
    // Resizes the row; a wider row gives its title the new width less 17.
    void setFrameSize(const QSizeF &size);

Q_SIGNALS:
    void triggered(EditMenuItem *item);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class EditMenu;
    EditMenuItem() = default;
    void setLayoutFrame(const QRectF &frame);

    QString title_;
    Action action_;
    QRectF frame_;
    QRectF titleRect_;
    bool separator_ = false;
    bool hovered_ = false;
    QVariant representedObject_;
    bool enabled_ = true;
    bool selected_ = false;
    int tag_ = 0;
    std::optional<QFont> titleFont_;
    std::optional<QColor> titleColor_;
    QImage selectImage_, hightlightSelectImage_;
};
