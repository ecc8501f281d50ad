/*
 * Builds the player first, then the views that draw it, and switches between the output view and a
 * cover as the media item changes. The rendering choice is made once, in the constructor, and
 * applies to both views. Each change of item or cover ends in updateCover, which alone decides
 * what is visible.
 */
#include "EffectPlayerHost.h"

#include "EffectPlayerGLView.h"
#include "EffectPlayerView.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

EffectPlayerHost::EffectPlayerHost(const QRect &outputRect, QWidget *outputParent, const QRect &sourceRect,
                                   QWidget *sourceParent, const MpvEffectPlayer::Settings &settings,
                                   Rendering rendering, QObject *parent)
    : QObject(parent)
{
    // A source view needs both a parent and a non-empty rectangle; otherwise the player is given
    // an empty source size and no view is made.
    const bool withSource = sourceParent && !sourceRect.isEmpty();
    m_player = std::make_unique<MpvEffectPlayer>(outputRect.size(), withSource ? sourceRect.size() : QSize(), settings);
    const bool openGL = rendering == Rendering::OpenGL || (rendering == Rendering::Automatic && openGLAvailable());
    if (outputParent)
        m_outputView = makeView(IM_EffectPlayer::OutputPicture, outputRect, outputParent, openGL);
    if (withSource)
        m_sourceView = makeView(IM_EffectPlayer::SourcePicture, sourceRect, sourceParent, openGL);
    connect(m_player.get(), &MpvEffectPlayer::mediaItemChanged, this, &EffectPlayerHost::updateCover);
}

EffectPlayerHost::~EffectPlayerHost()
{
    // The views outlive the player when their parents stay; they hold it weakly.
    m_player.reset();
}

QWidget *EffectPlayerHost::makeView(int picture, const QRect &rect, QWidget *parent, bool openGL)
{
    QWidget *view = openGL ? static_cast<QWidget *>(new EffectPlayerGLView(m_player.get(), picture, parent))
                           : static_cast<QWidget *>(new EffectPlayerView(m_player.get(), picture, parent));
    view->setGeometry(rect);
    view->show();
    return view;
}

bool EffectPlayerHost::openGLAvailable()
{
    // The offscreen platform is refused before any context is tried, so Automatic picks software
    // there.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return false;
    QOpenGLContext probe;
    if (!probe.create())
        return false;
    QOffscreenSurface surface;
    surface.setFormat(probe.format());
    surface.create();
    // Creating a context is not proof enough: it must also become current on a surface of its own
    // format.
    const bool usable = probe.makeCurrent(&surface);
    if (usable)
        probe.doneCurrent();
    return usable;
}

void EffectPlayerHost::setEffectPlayerCoverView(QWidget *cover)
{
    if (m_cover && m_cover != cover)
        m_cover->hide();
    m_cover = cover;
    if (m_cover && m_outputView) {
        // The output view's geometry is relative to its parent, so the cover must share that
        // parent before taking it over. Reparenting hides a widget; updateCover then shows it
        // again if needed.
        m_cover->setParent(m_outputView->parentWidget());
        m_cover->setGeometry(m_outputView->geometry());
    }
    updateCover();
}

void EffectPlayerHost::updateCover()
{
    const IM_MediaItemPtr item = m_player ? m_player->mediaItem() : nullptr;
    // With no item loaded the output view stays, not the cover.
    const bool picture = !item || item->hasVideo();
    if (m_cover) {
        m_cover->setVisible(!picture);
        if (!picture)
            m_cover->raise();
    }
    // Without a cover the output view stays visible even for items that have no video.
    if (m_outputView)
        m_outputView->setVisible(picture || !m_cover);
}
