#pragma once

#include "MpvEffectPlayer.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

// Makes an effect player with its views inside the caller's widgets: the output view at a rectangle
// of one widget and, when asked, the source view at a rectangle of another. The views draw with
// OpenGL where a context can be made, else from the software-rendered frame (offscreen, tests).
// A cover view, when set, takes the output view's place for items without a picture.
//
// The host owns the player; the views belong to their parent widgets and let go of the player when
// it goes. Main thread only.
class EffectPlayerHost : public QObject
{
    Q_OBJECT
public:
    enum class Rendering { Automatic, Software, OpenGL };

    EffectPlayerHost(const QRect &outputRect, QWidget *outputParent, const QRect &sourceRect, QWidget *sourceParent,
                     const MpvEffectPlayer::Settings &settings = {}, Rendering rendering = Rendering::Automatic,
                     QObject *parent = nullptr);
    ~EffectPlayerHost() override;

    MpvEffectPlayer *effectPlayer() const { return m_player.get(); }
    QWidget *effectPlayerView() const { return m_outputView; }
    QWidget *sourcePlayerView() const { return m_sourceView; }

    void setEffectPlayerCoverView(QWidget *cover);
    QWidget *effectPlayerCoverView() const { return m_cover; }

    // True when this platform can give the views an OpenGL context.
    static bool openGLAvailable();

private:
    QWidget *makeView(int picture, const QRect &rect, QWidget *parent, bool openGL);
    void updateCover();

    std::unique_ptr<MpvEffectPlayer> m_player;
    QPointer<QWidget> m_outputView;
    QPointer<QWidget> m_sourceView;
    QPointer<QWidget> m_cover;
};
