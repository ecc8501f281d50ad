/*
 * Owns a libmpv instance with its render context and turns mpv's callbacks into work on the main
 * thread. A callback queues a wake through the shared target; the queued call then either drains
 * mpv's events into the owner's event handler or asks mpv about a new frame and tells the frame
 * handler. Commands and property requests go out asynchronously, and their outcome returns as
 * events on that same path. One render context exists at a time, in software or OpenGL, so
 * switching frees the old one before making the new one.
 */
#include "MpvClient.h"

#include "IM_Logger.h"

#include <QMetaObject>
#include <QPointer>

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <atomic>
#include <mutex>

// mpv's threads call the wake-up and render-update callbacks at any time until the instance and its
// render context are gone. They only queue work for the main thread, and only while the client lives:
// the destructor clears the target under the mutex before it shuts mpv down.
struct MpvClientWakeTarget
{
    // Guards client: a callback that has found it set finishes queueing before the destructor can
    // clear it.
    std::mutex mutex;
    MpvClient *client = nullptr;
    std::atomic<bool> eventsQueued {false};
    std::atomic<bool> renderQueued {false};

    // One queued call per kind at a time: mpv may call back many times before the main thread runs.
    void queue(std::atomic<bool> MpvClientWakeTarget::*pending)
    {
        // The exchange both tests and claims the flag, so of several threads calling at once only
        // one queues. The main thread clears it when the queued call begins.
        if ((this->*pending).exchange(true))
            return;
        std::lock_guard lock(mutex);
        // The mutex stays held through wake(), which only posts a call and so blocks mpv's thread
        // briefly.
        if (client)
            client->wake(pending == &MpvClientWakeTarget::renderQueued);
    }
};

namespace {

// The reply id of load requests; far from the small ids the players use for their own replies.
constexpr std::uint64_t kClientLoadReply = 0xffff0001u;

// The playlist entry a load request made, from its reply; -1 when it failed.
std::int64_t clientEntryOfReply(int error, const mpv_event_command *reply)
{
    // A failed request or a result that is not a map gives -1, which isCurrentLoad() matches with
    // no entry.
    if (error < 0 || !reply || reply->result.format != MPV_FORMAT_NODE_MAP)
        return -1;
    const mpv_node_list *map = reply->result.u.list;
    for (int i = 0; i < map->num; ++i) {
        if (qstrcmp(map->keys[i], "playlist_entry_id") == 0 && map->values[i].format == MPV_FORMAT_INT64)
            return map->values[i].u.int64;
    }
    return -1;
}

} // namespace

MpvClient::MpvClient(const Options &options, const QString &logName, QObject *parent)
    : QObject(parent)
    , m_logName(logName)
    , m_wake(std::make_unique<MpvClientWakeTarget>())
{
    m_wake->client = this;
    m_mpv = mpv_create();
    if (!m_mpv) {
        IM_Logger::error(QStringLiteral("%1: libmpv could not be created (is LC_NUMERIC \"C\"?)").arg(m_logName));
        return;
    }
    Options all = {
        {"vo", "libmpv"},
        {"idle", "yes"},
        {"keep-open", "yes"},
        {"pause", "yes"},
        {"hr-seek", "yes"},
        {"hwdec", "no"},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        // On a machine without a sound device the picture must still keep time: with no audio clock at
        // all, mpv races through the first seconds of a file before the picture output is up.
        {"audio-fallback-to-null", "yes"},
        {"osc", "no"},
        {"osd-level", "0"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"terminal", "no"},
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
    };
    // The caller's options go last because a later value replaces an earlier one of the same name.
    // An empty value is skipped below, so it leaves the common option standing: an empty hwdec
    // keeps "no".
    all.insert(all.end(), options.begin(), options.end());
    // Options are set before mpv_initialize(), as some of them, such as config and load-scripts,
    // have to be known when mpv starts up.
    for (const auto &[name, value] : all) {
        if (!value.isEmpty() && mpv_set_option_string(m_mpv, name.constData(), value.constData()) < 0)
            IM_Logger::error(QStringLiteral("%1: option %2 refused").arg(m_logName, QString::fromUtf8(name)));
    }
    mpv_request_log_messages(m_mpv, "warn");
    if (mpv_initialize(m_mpv) < 0) {
        IM_Logger::error(QStringLiteral("%1: libmpv could not be initialised").arg(m_logName));
        // The handle is destroyed and nulled together: the null is what turns later calls into
        // no-ops and makes isValid() false.
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
        return;
    }
    mpv_set_wakeup_callback(
        m_mpv, [](void *data) { static_cast<MpvClientWakeTarget *>(data)->queue(&MpvClientWakeTarget::eventsQueued); },
        m_wake.get());
    createSoftwareContext();
}

MpvClient::~MpvClient()
{
    {
        std::lock_guard lock(m_wake->mutex);
        m_wake->client = nullptr;
    }
    if (!m_mpv)
        return;
    // mpv requires the render context to be freed before the instance it was made from.
    freeRenderContext();
    mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    // Stops playback and joins mpv's threads: no callback runs after this.
    mpv_terminate_destroy(m_mpv);
}

QString MpvClient::number(double value)
{
    // Fixed notation with a decimal point whatever the user's locale, as mpv parses it: 12.5
    // becomes "12.500000".
    return QString::number(value, 'f', 6);
}

void MpvClient::wake(bool render)
{
    // Runs on whichever mpv thread called back, so it touches no member and only posts. Qt
    // discards the posted call if this object is destroyed first.
    if (render)
        QMetaObject::invokeMethod(
            this, [this] { onRenderUpdate(); }, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(
            this, [this] { drainEvents(); }, Qt::QueuedConnection);
}

void MpvClient::command(const QStringList &args, std::uint64_t reply)
{
    if (!m_mpv)
        return;
    // The argument list only borrows pointers, so the UTF-8 copies must stay alive until
    // mpv_command_async() has returned; mpv has made its own copy by then.
    std::vector<QByteArray> utf8;
    utf8.reserve(args.size());
    for (const QString &arg : args)
        utf8.push_back(arg.toUtf8());
    std::vector<const char *> argv;
    for (const QByteArray &arg : utf8)
        argv.push_back(arg.constData());
    // mpv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    const int error = mpv_command_async(m_mpv, reply, argv.data());
    // Only a command that could not be queued is caught here; one that fails while running reports
    // through its reply event.
    if (error < 0)
        IM_Logger::error(QStringLiteral("%1: %2: %3")
                             .arg(m_logName, args.join(QLatin1Char(' ')), QString::fromUtf8(mpv_error_string(error))));
}

void MpvClient::setProperty(const char *name, const QString &value)
{
    if (!m_mpv)
        return;
    const QByteArray utf8 = value.toUtf8();
    const char *data = utf8.constData();
    // For the string format mpv expects the address of the string pointer, not the pointer itself.
    // It copies the text before returning, so the local buffer may go.
    mpv_set_property_async(m_mpv, 0, name, MPV_FORMAT_STRING, &data);
}

void MpvClient::getProperty(std::uint64_t reply, const char *name, int format)
{
    if (m_mpv)
        mpv_get_property_async(m_mpv, reply, name, static_cast<mpv_format>(format));
}

void MpvClient::observe(std::uint64_t id, const char *name, int format)
{
    if (m_mpv)
        mpv_observe_property(m_mpv, id, name, static_cast<mpv_format>(format));
}

void MpvClient::loadFile(const QStringList &args)
{
    ++m_loadsIssued;
    // Until a reply names the new entry nothing counts as current, so late events of the file
    // being replaced are not taken for the new one's.
    m_expectedEntry = -1;
    command(args, kClientLoadReply);
}

void MpvClient::forgetLoads()
{
    ++m_loadsIssued;
    m_expectedEntry = -1;
}

bool MpvClient::isCurrentLoad(std::int64_t playlistEntry) const
{
    // The first test keeps an unknown entry, -1 on both sides, from passing as a match.
    return m_expectedEntry >= 0 && playlistEntry == m_expectedEntry;
}

void MpvClient::drainEvents()
{
    // Cleared before the loop: an event arriving while it runs then queues another call. Cleared
    // afterwards, that wake could be lost and the event would sit unread.
    m_wake->eventsQueued.store(false);
    // The handler may destroy the owner (and this client) from inside: stop draining then.
    QPointer<MpvClient> self(this);
    while (self && m_mpv) {
        // A timeout of 0 returns at once, with MPV_EVENT_NONE when the queue is empty. The event's
        // data is valid only until the next call, so a handler must copy what it keeps.
        mpv_event *event = mpv_wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        if (event->event_id == MPV_EVENT_LOG_MESSAGE) {
            const auto *message = static_cast<const mpv_event_log_message *>(event->data);
            IM_Logger::error(QStringLiteral("mpv %1: %2")
                                 .arg(QString::fromUtf8(message->prefix), QString::fromUtf8(message->text).trimmed()));
            continue;
        }
        if (event->event_id == MPV_EVENT_COMMAND_REPLY && event->reply_userdata == kClientLoadReply) {
            // Replies come in the order of the requests: the last one names the entry now wanted.
            ++m_loadRepliesSeen;
            if (m_loadRepliesSeen == m_loadsIssued)
                m_expectedEntry = clientEntryOfReply(event->error, static_cast<const mpv_event_command *>(event->data));
            continue;
        }
        // Noted before the handler runs, so a handler that asks currentEntry() during this event
        // already gets the new entry.
        if (event->event_id == MPV_EVENT_START_FILE)
            m_currentEntry = static_cast<const mpv_event_start_file *>(event->data)->playlist_entry_id;
        if (m_eventHandler)
            m_eventHandler(*event);
    }
}

bool MpvClient::createSoftwareContext()
{
    // An existing context of either kind counts as success and is left alone.
    if (!m_mpv || m_render)
        return m_render != nullptr;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&m_render, m_mpv, params) < 0) {
        IM_Logger::error(QStringLiteral("%1: no software render context").arg(m_logName));
        m_render = nullptr;
        return false;
    }
    m_openGL = false;
    setUpdateCallback();
    return true;
}

void MpvClient::setUpdateCallback()
{
    // The callback belongs to the render context, so each newly made one needs it set again. mpv
    // forbids calling its API from inside the callback, which is why it only queues.
    mpv_render_context_set_update_callback(
        m_render,
        [](void *data) { static_cast<MpvClientWakeTarget *>(data)->queue(&MpvClientWakeTarget::renderQueued); },
        m_wake.get());
}

void MpvClient::freeRenderContext()
{
    if (!m_render)
        return;
    // mpv deletes its textures and other OpenGL objects while freeing, which needs their context
    // current on this thread.
    if (m_openGL && m_makeGLCurrent)
        m_makeGLCurrent();
    mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
    mpv_render_context_free(m_render);
    m_render = nullptr;
}

void MpvClient::onRenderUpdate()
{
    // Cleared first for the same reason as in drainEvents(): an update arriving from here on must
    // queue a new call.
    m_wake->renderQueued.store(false);
    if (!m_render)
        return;
    // mpv expects this call after each update callback. The frame bit alone decides newFrame; the
    // handler is told either way.
    const bool newFrame = mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME;
    if (m_frameHandler)
        m_frameHandler(newFrame);
}

QImage MpvClient::renderSoftware(const QSize &size)
{
    if (!m_render || m_openGL || size.isEmpty())
        return {};
    // Both formats use four bytes per pixel with red first, so mpv draws straight into the image's
    // memory. The image's own row length is passed on: 101 pixels make a stride of 404 bytes.
    QImage frame(size, QImage::Format_RGBX8888);
    int dimensions[2] = {frame.width(), frame.height()};
    std::size_t stride = static_cast<std::size_t>(frame.bytesPerLine());
    int block = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, dimensions},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>("rgb0")},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, frame.bits()},
        // Never wait for the frame's display time on the main thread.
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(m_render, params) < 0)
        return {};
    return frame;
}

bool MpvClient::attachOpenGL(GetProcAddress getProcAddress, void *context)
{
    if (!m_mpv || !getProcAddress)
        return false;
    // mpv allows one render context per instance, so the software one must go before OpenGL is
    // tried. That is why a failure below has to build it anew.
    freeRenderContext();
    mpv_opengl_init_params init {getProcAddress, context};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&m_render, m_mpv, params) < 0) {
        IM_Logger::error(QStringLiteral("%1: no OpenGL render context; rendering in software").arg(m_logName));
        m_render = nullptr;
        createSoftwareContext();
        return false;
    }
    m_openGL = true;
    setUpdateCallback();
    return true;
}

void MpvClient::renderOpenGL(int framebufferObject, const QSize &size, bool flipY)
{
    if (!m_render || !m_openGL || size.isEmpty())
        return;
    // The last field is the framebuffer's internal format; 0 tells mpv that it is unknown.
    mpv_opengl_fbo fbo {framebufferObject, size.width(), size.height(), 0};
    int flip = flipY ? 1 : 0;
    int block = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flip},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(m_render, params);
}

void MpvClient::detachOpenGL()
{
    // In software mode there is nothing to give back, and the running context is not rebuilt.
    if (!m_openGL)
        return;
    freeRenderContext();
    createSoftwareContext();
}
