/*
 * Draws a player's frames off screen, on an OpenGL context of its own that shares objects with a
 * view's context. Setup creates context and surface, attaches the player to them and only then
 * listens for its frames. Each frame change is drawn into one framebuffer object and announced
 * with frameReady, after which views can fetch its texture and size.
 */
#include "EffectPlayerGLRenderer.h"

#include "IM_Logger.h"
#include "MpvEffectPlayer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

namespace {

void *glRendererProcAddress(void *context, const char *name)
{
    auto *gl = static_cast<QOpenGLContext *>(context);
    return reinterpret_cast<void *>(gl->getProcAddress(name));
}

} // namespace

EffectPlayerGLRenderer *EffectPlayerGLRenderer::forPlayer(MpvEffectPlayer *player, QOpenGLContext *shareContext)
{
    if (!player || !shareContext)
        return nullptr;
    // The renderer is a direct child of its player, so the search finds the one an earlier call
    // made. That one is returned whatever shareContext is passed now.
    if (auto *existing = player->findChild<EffectPlayerGLRenderer *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    auto *renderer = new EffectPlayerGLRenderer(player);
    if (!renderer->initialise(shareContext)) {
        // Deleting it also takes it off the player's children, so a later call starts afresh
        // instead of finding a half-built renderer.
        delete renderer;
        return nullptr;
    }
    return renderer;
}

EffectPlayerGLRenderer::EffectPlayerGLRenderer(MpvEffectPlayer *player)
    : QObject(player)
    , m_player(player)
{
}

bool EffectPlayerGLRenderer::initialise(QOpenGLContext *shareContext)
{
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(shareContext->format());
    // Sharing takes effect only at create(), so it has to be set before it.
    m_context->setShareContext(shareContext);
    if (!m_context->create()) {
        IM_Logger::error(QStringLiteral("EffectPlayerGLRenderer: no shared OpenGL context"));
        return false;
    }
    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->setFormat(m_context->format());
    m_surface->create();
    if (!makeCurrent())
        return false;
    // mpv frees its OpenGL objects with this context current, also when the player goes first.
    m_player->setOpenGLCurrentHook([this] { return makeCurrent(); });
    const bool attached = m_player->attachOpenGL(&glRendererProcAddress, m_context.get());
    m_context->doneCurrent();
    if (!attached) {
        // The hook captures this, and forPlayer deletes the renderer after a failure, so it must
        // not stay behind.
        m_player->setOpenGLCurrentHook({});
        return false;
    }
    connect(m_player, &MpvEffectPlayer::frameChanged, this, &EffectPlayerGLRenderer::renderFrame);
    return true;
}

EffectPlayerGLRenderer::~EffectPlayerGLRenderer()
{
    if (m_player && m_player->usesOpenGL()) {
        m_player->setOpenGLCurrentHook({});
        if (makeCurrent()) {
            m_player->detachOpenGL();
            m_fbo.reset();
            m_context->doneCurrent();
        }
    } else if (m_context && makeCurrent()) {
        m_fbo.reset();
        m_context->doneCurrent();
    }
}

bool EffectPlayerGLRenderer::makeCurrent()
{
    return m_context && m_surface && m_context->makeCurrent(m_surface.get());
}

void EffectPlayerGLRenderer::renderFrame()
{
    if (!m_player || !m_player->usesOpenGL() || !makeCurrent())
        return;
    const QSize size = m_player->frameLayout().frameSize;
    if (size.isEmpty()) {
        // Without a size the old picture is dropped; frameReady still goes out, and textureId()
        // then gives 0.
        m_fbo.reset();
    } else {
        // A change from 1280x720 to 1920x1080 makes a new framebuffer, so the texture id may
        // differ from one frame to the next.
        if (!m_fbo || m_fbo->size() != size)
            m_fbo = std::make_unique<QOpenGLFramebufferObject>(size);
        m_player->renderOpenGL(static_cast<int>(m_fbo->handle()), size, false);
        // The views draw from the texture in their own contexts.
        m_context->functions()->glFinish();
    }
    m_context->doneCurrent();
    Q_EMIT frameReady();
}

unsigned EffectPlayerGLRenderer::textureId() const
{
    return m_fbo ? m_fbo->texture() : 0;
}

QSize EffectPlayerGLRenderer::frameSize() const
{
    return m_fbo ? m_fbo->size() : QSize();
}
