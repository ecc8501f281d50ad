#pragma once

#include <QLabel>
#include <QUrl>

// A small label in the link colour that opens its address (or its own text taken as an address) when the mouse is
// released over it, and shows the links' hover look while the pointer is over it.
class UrlLabel : public QLabel
{
    Q_OBJECT
public:
    explicit UrlLabel(QWidget *parent = nullptr);

    void setUrl(const QUrl &url) { url_ = url; }
    QUrl url() const { return url_; }
    // The address a release opens: the set one, else the text.
    QUrl target() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QUrl url_;
    bool hovered_ = false;
};
