#pragma once

#include <QPointer>
#include <QWidget>

class MpvUltraPlayer;

// Shows the engine player's picture drawn in software at the view's size (mpv keeps the aspect ratio
// and fills the rest black). Used where no OpenGL context exists (offscreen, tests); see
// UltraPlayerGLView. The player is not owned.
class UltraPlayerView : public QWidget
{
    Q_OBJECT
public:
    explicit UltraPlayerView(MpvUltraPlayer *player, QWidget *parent = nullptr);
    ~UltraPlayerView() override;

    // The view for the player: OpenGL where a context can be made, else software.
    static QWidget *create(MpvUltraPlayer *player, QWidget *parent);

    QImage frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void renderNow();

    QPointer<MpvUltraPlayer> m_player;
    QImage m_frame;
};
