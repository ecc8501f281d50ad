#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

#include <memory>

class MpvEffectPlayer;
class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

// Renders an effect player's frames with OpenGL into a texture that every OpenGL view of the player
// draws its part from, so the output and source views show the same frame. It has a context of its
// own, shared with the views' (widgets of one window share theirs), and renders whenever mpv has a
// new frame, whichever view paints first. One per player, a child of it, made by the first view.
class EffectPlayerGLRenderer : public QObject
{
    Q_OBJECT
public:
    // The player's renderer, made with a context shared with shareContext when there is none yet.
    // Null when OpenGL cannot be used (the views then draw nothing and the caller falls back).
    static EffectPlayerGLRenderer *forPlayer(MpvEffectPlayer *player, QOpenGLContext *shareContext);
    ~EffectPlayerGLRenderer() override;

    // The newest frame as a texture (0 before the first) and its size.
    unsigned textureId() const;
    QSize frameSize() const;

Q_SIGNALS:
    void frameReady();

private:
    explicit EffectPlayerGLRenderer(MpvEffectPlayer *player);
    bool initialise(QOpenGLContext *shareContext);
    void renderFrame();
    bool makeCurrent();

    QPointer<MpvEffectPlayer> m_player;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
};
