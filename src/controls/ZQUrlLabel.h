#pragma once

#include "ColorRef.h"
#include "ControlOrigin.h"

#include <QLabel>

// An underlined link label with a normal and a mouse-over text colour. A single click on its text
// reports clicked and then, when it holds an address, opens it. One placed by a layout starts clickable
// in the theme's orange; one made in code starts with neither. A clickable label shows the links' hover
// look while the pointer is over its text, with or without a mouse-over colour.
class ZQUrlLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ZQUrlLabel(QWidget *parent = nullptr, ControlOrigin origin = ControlOrigin::FromLayout);

    void setUrl(const QString &url) { url_ = url; }
    QString url() const { return url_; }
    void setEnableClick(bool enable);
    bool enableClick() const { return enableClick_; }
    // Applied to the text at once.
    void setNormalForegroundColor(const ColorRef &color);
    ColorRef normalForegroundColor() const { return normalColor_; }
    // No mouse-over colour turns the mouse-over handling off.
    void setMoveOverForegroundColor(const ColorRef &color) { moveOverColor_ = color; }
    ColorRef moveOverForegroundColor() const { return moveOverColor_; }
    // A null string shows as empty.
    void setStringValue(const QString &text);

    // Restyles the text (underlined, in the normal or mouse-over colour) and recomputes the clickable area.
    void resetAttributedString();
    void resetMoveOverAttributedString();
    // Underlines without changing the colour; the clickable area becomes the text area.
    void resetAttributedStringEx();

    QRectF textFrame() const { return textFrame_; }
    void setTextFrame(const QRectF &frame) { textFrame_ = frame; }
    bool isMouseOver() const { return mouseOver_; }

Q_SIGNALS:
    void clicked(ZQUrlLabel *label);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle(const QColor &color);
    qreal styledTextWidth() const;
    void setOver(bool over);

    QString url_;
    bool enableClick_ = false;
    ColorRef normalColor_, moveOverColor_;
    QRectF textFrame_;
    bool mouseOver_ = false;
};
