#pragma once

#include <QColor>
#include <QWidget>

class EditBackgroundViewDelegate;

// The dark background of the editing areas. While it responds to the mouse, pointer entry and exit go
// to its delegate and mouse events go on to the views behind it; otherwise it swallows them all.
class EditBackgroundView : public QWidget
{
    Q_OBJECT
public:
    explicit EditBackgroundView(QWidget *parent = nullptr);

    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor &color);
    EditBackgroundViewDelegate *delegate() const { return delegate_; }
    void setDelegate(EditBackgroundViewDelegate *delegate) { delegate_ = delegate; }
    bool isRespondMouseEvent() const { return respond_; }
    void setIsRespondMouseEvent(bool respond) { respond_ = respond; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void passOrSwallow(QEvent *event);

    QColor backgroundColor_;
    EditBackgroundViewDelegate *delegate_ = nullptr;
    bool respond_ = true;
};
