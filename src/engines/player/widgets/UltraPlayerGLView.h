#pragma once

#include <QOpenGLWidget>
#include <QPointer>

class MpvUltraPlayer;

// Shows the engine player's picture through libmpv's OpenGL render API, drawn straight into the
// widget's framebuffer at its size: smooth full-size playback on a desktop. The player is not owned;
// when the view goes first, rendering goes back to software.
class UltraPlayerGLView : public QOpenGLWidget
{
    Q_OBJECT
public:
    explicit UltraPlayerGLView(MpvUltraPlayer *player, QWidget *parent = nullptr);
    ~UltraPlayerGLView() override;

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    QPointer<MpvUltraPlayer> m_player;
    bool m_attached = false;
};
