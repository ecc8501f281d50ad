#pragma once

#include <QPointer>
#include <QWidget>

class MpvEffectPlayer;

// Shows one picture of an effect player (output or source) from its software-rendered frame: the
// view's part of the frame, drawn into the player's display region for this view (aspect kept,
// centred, black around). Tells the player its size. The player is not owned.
class EffectPlayerView : public QWidget
{
    Q_OBJECT
public:
    EffectPlayerView(MpvEffectPlayer *player, int picture, QWidget *parent = nullptr);

    int picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<MpvEffectPlayer> m_player;
    int m_picture;
};
