#pragma once

#include <QImage>
#include <QWidget>

// One clickable row of a small custom menu: background by state, an icon that changes on hover, and a
// title. A click marks it selected and, when enabled, emits triggered() (its target and action).
class MenuItemView : public QWidget
{
    Q_OBJECT
public:
    explicit MenuItemView(QWidget *parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString &title) { title_ = title; }
    QImage icon() const { return icon_; }
    void setIcon(const QImage &icon) { icon_ = icon; }
    QImage alterIcon() const { return alterIcon_; }
    void setAlterIcon(const QImage &icon) { alterIcon_ = icon; }
    // The background colour last chosen by the drawing.
    QColor bgColor() const { return bgColor_; }
    void setBgColor(const QColor &color) { bgColor_ = color; }
    bool isSelected() const { return selected_; }
    void setIsSelected(bool selected) { selected_ = selected; }
    bool isEnable() const { return enable_; }
    void setIsEnable(bool enable) { enable_ = enable; }
    bool isHover() const { return hover_; }
    int tagValue() const { return tagValue_; }
    void setTagValue(int tag) { tagValue_ = tag; }

    // Emits triggered() when enabled.
    void sendTargetAction();

Q_SIGNALS:
    void triggered(MenuItemView *item);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString title_;
    QImage icon_, alterIcon_;
    QColor bgColor_;
    bool selected_ = false;
    bool enable_ = true;
    bool hover_ = false;
    int tagValue_ = 0;
};
