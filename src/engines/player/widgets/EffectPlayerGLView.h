#pragma once

#include <QOpenGLTextureBlitter>
#include <QOpenGLWidget>
#include <QPointer>

class EffectPlayerGLRenderer;
class MpvEffectPlayer;

// The OpenGL form of EffectPlayerView: draws its part of the frame the player's OpenGL renderer made,
// into the player's display region for this view. The player is not owned.
class EffectPlayerGLView : public QOpenGLWidget
{
    Q_OBJECT
public:
    EffectPlayerGLView(MpvEffectPlayer *player, int picture, QWidget *parent = nullptr);
    ~EffectPlayerGLView() override;

    int picture() const { return m_picture; }

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int w, int h) override;

private:
    QPointer<MpvEffectPlayer> m_player;
    QPointer<EffectPlayerGLRenderer> m_renderer;
    QOpenGLTextureBlitter m_blitter;
    int m_picture;
};
