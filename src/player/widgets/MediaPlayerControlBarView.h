#pragma once

#include <QWidget>

// The background of the player's control bar: the theme's background colour with a see-through strip
// of 5 pixels along its top edge.
class MediaPlayerControlBarView : public QWidget
{
    Q_OBJECT
public:
    explicit MediaPlayerControlBarView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
