#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct mpv_handle;
struct mpv_render_context;
struct mpv_event;
struct MpvClientWakeTarget;

// One libmpv instance with its render context, as the players over libmpv share it.
//
// Threads: mpv's own threads only wake the main thread; every call of this class, the event handler
// and the frame handler run on the main thread. No call waits for mpv except the destructor, which
// shuts the instance down (after it no callback runs).
//
// Rendering: a render context is made at once in software (mpv needs one before a file starts or it
// plays without a picture). A view with an OpenGL context can take over with attachOpenGL(); the owner
// reloads what it plays afterwards, since mpv binds its video output at the start of a file.
class MpvClient : public QObject
{
    Q_OBJECT
public:
    using Options = std::vector<std::pair<QByteArray, QByteArray>>;
    using EventHandler = std::function<void(const mpv_event &)>;

    // The options common to every player (no display of its own, no user configuration, no scripts,
    // paused at start) followed by the caller's, which may override them. logName prefixes the log.
    MpvClient(const Options &options, const QString &logName, QObject *parent = nullptr);
    ~MpvClient() override;

    // False when libmpv could not be started (logged); every call then does nothing.
    bool isValid() const { return m_mpv != nullptr; }
    mpv_handle *handle() const { return m_mpv; }

    // Called for each mpv event, on the main thread.
    void setEventHandler(EventHandler handler) { m_eventHandler = std::move(handler); }
    // Called whenever mpv asks for drawing (software: renderSoftware; OpenGL: renderOpenGL), with
    // whether mpv calls the frame new. Drawing is due even when it does not: a frame that waited for
    // its drawing longer than mpv waits (a busy main thread) is taken as shown by mpv itself, which
    // then no longer calls it new although the picture changed. Drawing the same frame again is
    // always allowed.
    void setFrameHandler(std::function<void(bool newFrame)> handler) { m_frameHandler = std::move(handler); }

    // Asynchronous command; its reply comes as an MPV_EVENT_COMMAND_REPLY with reply as user data.
    void command(const QStringList &args, std::uint64_t reply = 0);
    void setProperty(const char *name, const QString &value);
    // Asks for a property's value; it comes as an MPV_EVENT_GET_PROPERTY_REPLY with reply as user data,
    // read after the requests made before this one. format is an mpv_format.
    void getProperty(std::uint64_t reply, const char *name, int format);
    // format is an mpv_format.
    void observe(std::uint64_t id, const char *name, int format);

    // --- Loads. Each loadFile() replaces what plays; a later one makes the earlier ones stale.
    // isCurrentLoad() says whether a playlist entry (from a start, loaded or end event) belongs to
    // the newest load; currentEntry() is the entry mpv last started. The load replies are handled
    // here and never reach the event handler.
    void loadFile(const QStringList &args);
    // Makes every load issued so far stale (after a stop).
    void forgetLoads();
    bool isCurrentLoad(std::int64_t playlistEntry) const;
    std::int64_t currentEntry() const { return m_currentEntry; }

    // --- Rendering
    // The newest frame drawn in software at size (rgb0 in RGBX8888); null on failure or with OpenGL.
    QImage renderSoftware(const QSize &size);
    using GetProcAddress = void *(*)(void *context, const char *name);
    // Hands rendering to OpenGL: call with the context current. False (software kept) on failure.
    bool attachOpenGL(GetProcAddress getProcAddress, void *context);
    // Draws the newest frame into a framebuffer object (0 the default one) of the current context.
    void renderOpenGL(int framebufferObject, const QSize &size, bool flipY);
    // Back to software; call with the OpenGL context current.
    void detachOpenGL();
    bool usesOpenGL() const { return m_openGL; }
    // Makes the OpenGL context mpv renders with current, so mpv can free its objects when the client
    // goes first.
    void setOpenGLCurrentHook(std::function<bool()> makeCurrent) { m_makeGLCurrent = std::move(makeCurrent); }

    static QString number(double value);

private:
    friend struct MpvClientWakeTarget;
    void wake(bool render);
    void drainEvents();
    void onRenderUpdate();
    bool createSoftwareContext();
    void freeRenderContext();
    void setUpdateCallback();

    QString m_logName;
    mpv_handle *m_mpv = nullptr;
    mpv_render_context *m_render = nullptr;
    std::unique_ptr<MpvClientWakeTarget> m_wake;
    bool m_openGL = false;
    std::function<bool()> m_makeGLCurrent;
    EventHandler m_eventHandler;
    std::function<void(bool newFrame)> m_frameHandler;

    std::uint64_t m_loadsIssued = 0;
    std::uint64_t m_loadRepliesSeen = 0;
    std::int64_t m_expectedEntry = -1; // the playlist entry of the newest load, once mpv named it
    std::int64_t m_currentEntry = -1; // the entry mpv is starting or playing
};
