#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <optional>

class MTArrowPopViewDelegate;

// A small list of text rows over a three-image background (head, body, tail), with a hover highlight;
// a click on a row is reported to the delegate. The newest row is drawn lowest. A click beside the
// rows reports nothing.
class MTArrowPopView : public QWidget
{
    Q_OBJECT
public:
    // Images by name (empty names load nothing).
    MTArrowPopView(const QString &headPath, const QString &bodyPath, const QString &tailPath, bool isVertical,
                   QWidget *parent = nullptr);

    // Ignores an empty string.
    void addOneRowString(const QString &text);
    QStringList rows() const { return rows_; }

    QImage headImg() const { return head_; }
    void setHeadImg(const QImage &image) { head_ = image; }
    QImage bodyImg() const { return body_; }
    void setBodyImg(const QImage &image) { body_ = image; }
    QImage tailImg() const { return tail_; }
    void setTailImg(const QImage &image) { tail_ = image; }
    MTArrowPopViewDelegate *delegate() const { return delegate_; }
    void setDelegate(MTArrowPopViewDelegate *delegate) { delegate_ = delegate; }
    qint64 type() const { return type_; }
    void setType(qint64 type) { type_ = type; }
    // The highlighted row (from the bottom), if any.
    std::optional<int> highlightedRow() const { return highlighted_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    qreal localYUp(const QPointF &p) const { return height() - p.y(); }

    QImage head_, body_, tail_;
    bool vertical_ = false;
    QStringList rows_; // index 0 is drawn lowest
    std::optional<int> highlighted_;
    MTArrowPopViewDelegate *delegate_ = nullptr;
    qint64 type_ = 0;
};
