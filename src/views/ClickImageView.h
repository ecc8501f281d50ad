#pragma once

#include <QImage>
#include <QWidget>

// An image (scaled down to fit, centred) that opens an address when clicked, with the pointing-hand
// cursor over it. Without an address clicks do nothing.
class ClickImageView : public QWidget
{
    Q_OBJECT
public:
    explicit ClickImageView(QWidget *parent = nullptr);

    QImage image() const { return image_; }
    void setImage(const QImage &image);
    QString url() const { return url_; }
    void setUrl(const QString &url) { url_ = url; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage image_;
    QString url_;
};
