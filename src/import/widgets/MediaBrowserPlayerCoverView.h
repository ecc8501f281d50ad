#pragma once

#include <QImage>
#include <QWidget>

// The preview's picture: the cover image drawn over the whole view (the picture of the chosen file,
// or the audio cover for music).
class MediaBrowserPlayerCoverView : public QWidget
{
    Q_OBJECT
public:
    explicit MediaBrowserPlayerCoverView(QWidget *parent = nullptr);

    QImage cover() const { return m_cover; }
    void setCover(const QImage &cover);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_cover;
};
