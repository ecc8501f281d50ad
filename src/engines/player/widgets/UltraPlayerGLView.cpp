/*
 * Lets the ultra player render straight into this widget's framebuffer. The view registers with
 * the player on construction and attaches its GL context once that exists; frameReady then
 * schedules repaints, and paintGL hands the framebuffer over. Destruction undoes both steps, and
 * without an attached player the view is cleared to black.
 */
#include "UltraPlayerGLView.h"

#include "Localizer.h"
#include "MpvUltraPlayer.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace {

void *ultraGLProcAddress(void *context, const char *name)
{
    auto *gl = static_cast<QOpenGLContext *>(context);
    return gl ? reinterpret_cast<void *>(gl->getProcAddress(name)) : nullptr;
}

} // namespace

UltraPlayerGLView::UltraPlayerGLView(MpvUltraPlayer *player, QWidget *parent)
    : QOpenGLWidget(parent)
    , m_player(player)
{
    setAccessibleName(Localizer::string(QStringLiteral("Video")));
    if (player) {
        player->addView();
        connect(player, &MpvUltraPlayer::frameReady, this, qOverload<>(&QWidget::update));
    }
}

UltraPlayerGLView::~UltraPlayerGLView()
{
    if (m_player)
        m_player->removeView();
    if (m_player && m_attached) {
        // The context must be current while the player detaches from it, and the hook is cleared
        // first because it refers to this view.
        makeCurrent();
        m_player->setOpenGLCurrentHook({});
        m_player->detachOpenGL();
        doneCurrent();
    }
}

void UltraPlayerGLView::initializeGL()
{
    if (!m_player)
        return;
    m_attached = m_player->attachOpenGL(&ultraGLProcAddress, context());
    if (m_attached) {
        // The hook holds the view weakly and returns false once the view is gone, so a late call
        // does not touch a destroyed widget.
        QPointer<UltraPlayerGLView> self(this);
        m_player->setOpenGLCurrentHook([self] {
            if (!self)
                return false;
            self->makeCurrent();
            return true;
        });
    }
}

void UltraPlayerGLView::paintGL()
{
    if (!m_player || !m_attached) {
        QOpenGLFunctions *gl = context()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    // The framebuffer is in device pixels: a 400 by 300 widget at ratio 2 is rendered at 800 by
    // 600.
    m_player->renderOpenGL(static_cast<int>(defaultFramebufferObject()), size() * devicePixelRatioF(), true);
}
