#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <QPointer>

// A split button (add files, load disc, paste URL): a three-part skinned background, an optional icon
// and a title. A release on the right 30 points sends popupClicked (the owner opens a menu of choices
// there) when anyone listens to it; a release anywhere else in the button sends clicked.
class MGPopupButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit MGPopupButton(QWidget *parent = nullptr);

    // Rebuilds the background parts (and the default icons) for a shown or hidden arrow.
    void changeShowArrow(bool showArrow);
    void changeShowArrow(bool showArrow, bool showIcon);

    void setIconImageName(const QString &sheet) { iconImageName_ = sheet; }
    QString iconImageName() const { return iconImageName_; }
    void setNormalIconName(const QString &name) { normalIconName_ = name; }
    QString normalIconName() const { return normalIconName_; }
    void setHighlightIconName(const QString &name) { highlightIconName_ = name; }
    QString highlightIconName() const { return highlightIconName_; }
    void setDownIconName(const QString &name) { downIconName_ = name; }
    QString downIconName() const { return downIconName_; }

    // Nine images: three parts per state (normal, hover, pressed).
    void setBgImages(const QList<QImage> &images) { bgImages_ = images; }
    QList<QImage> bgImages() const { return bgImages_; }
    // Kept for the owner.
    void setPopupMenu(QObject *menu) { popupMenu_ = menu; }
    QObject *popupMenu() const { return popupMenu_; }

    // The title colour (no change for an invalid colour or an empty title).
    void changeTextColor(const QColor &color);

    bool isHighlighted() const { return isHighlight_; }
    bool isPressed() const { return isPressed_; }
    QImage currentIconImage() const;
    // The three background parts of the current state; empty with fewer than three images.
    QList<QImage> currentBgImage() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void popupClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void initDefaultImages(bool showArrow, bool showIcon);

    bool isHighlight_ = false;
    bool isPressed_ = false;
    QString iconImageName_, normalIconName_, highlightIconName_, downIconName_;
    QList<QImage> bgImages_;
    QPointer<QObject> popupMenu_;
    QColor titleColor_;
};
