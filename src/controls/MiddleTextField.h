#pragma once

#include "ColorRef.h"

#include <QWidget>

// A label whose text is centred vertically, and horizontally when its alignment is centred. Its
// placeholder is drawn, the same way, only while the text is empty.
class MiddleTextField : public QWidget
{
    Q_OBJECT
public:
    explicit MiddleTextField(QWidget *parent = nullptr);
    explicit MiddleTextField(const QString &text, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return text_; }
    void setPlaceholderText(const QString &text);
    QString placeholderText() const { return placeholder_; }
    // Only horizontal centring differs from the left alignment.
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return alignment_; }
    void setTextColor(const ColorRef &color);

    // The rectangle the text is laid out in, and the one it is drawn in.
    virtual QRectF titleRectForBounds(const QRectF &bounds) const;
    QRectF textDrawRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_, placeholder_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    ColorRef textColor_;
};
