/*
 * Paints one picture of the effect player by copying a rectangle of a shared frame texture into
 * the widget. The renderer and blitter are obtained once the widget has a GL context, because
 * sharing the texture needs that context. From then on each frameReady schedules a repaint, and
 * paintGL takes the texture from the renderer but the layout and display region from the player.
 * Until these exist and agree, the view is plain black.
 */
#include "EffectPlayerGLView.h"

#include "EffectPlayerGLRenderer.h"
#include "Localizer.h"
#include "MpvEffectPlayer.h"

#include <QOpenGLFunctions>

EffectPlayerGLView::EffectPlayerGLView(MpvEffectPlayer *player, int picture, QWidget *parent)
    : QOpenGLWidget(parent)
    , m_player(player)
    , m_picture(picture)
{
    setAccessibleName(picture == IM_EffectPlayer::SourcePicture ? Localizer::string(QStringLiteral("Original Preview"))
                                                                : Localizer::string(QStringLiteral("Output Preview")));
    if (player)
        player->setViewSize(picture, size());
}

EffectPlayerGLView::~EffectPlayerGLView()
{
    // The blitter's GL objects can only be freed while this widget's context is current.
    makeCurrent();
    if (m_blitter.isCreated())
        m_blitter.destroy();
    doneCurrent();
}

void EffectPlayerGLView::initializeGL()
{
    m_blitter.create();
    m_renderer = EffectPlayerGLRenderer::forPlayer(m_player, context());
    if (m_renderer)
        connect(m_renderer, &EffectPlayerGLRenderer::frameReady, this, qOverload<>(&QWidget::update));
}

void EffectPlayerGLView::resizeGL(int w, int h)
{
    if (m_player)
        m_player->setViewSize(m_picture, QSize(w, h));
}

void EffectPlayerGLView::paintGL()
{
    QOpenGLFunctions *gl = context()->functions();
    gl->glClearColor(0, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    if (!m_player || !m_renderer || !m_renderer->textureId() || !m_blitter.isCreated())
        return;
    const MpvEffectPlayer::FrameLayout layout = m_player->frameLayout();
    const QRect part = m_picture == IM_EffectPlayer::SourcePicture ? layout.sourcePart : layout.outputPart;
    const tagRECT region = m_player->getImageDisplayRegion(m_picture);
    // The region's right and bottom lie one past the last pixel, while a QRect corner point is
    // inside it: 0 to 640 must end at 639 to be 640 wide.
    const QRect target(QPoint(region.left, region.top), QPoint(region.right - 1, region.bottom - 1));
    // A texture of another size than the layout describes would be cut in the wrong place, so that
    // paint stays black.
    if (part.isEmpty() || target.isEmpty() || m_renderer->frameSize() != layout.frameSize)
        return;
    m_blitter.bind();
    const QMatrix4x4 where = QOpenGLTextureBlitter::targetTransform(target, rect());
    // mpv renders a framebuffer object top row first.
    const QMatrix3x3 what
        = QOpenGLTextureBlitter::sourceTransform(part, layout.frameSize, QOpenGLTextureBlitter::OriginTopLeft);
    m_blitter.blit(m_renderer->textureId(), where, what);
    m_blitter.release();
}
