#pragma once

#include "ObserverToken.h"
#include "ZQUltraPlayerDelegate.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class ZQUltraPlayer;

// The media browser's preview player: plays the chosen file through the engine player inside the
// view it is given (the preview's cover view, which keeps showing its still or the audio cover until
// the file's picture runs, and for a file without one), silent while the silent-play preference
// ("GeneralSilentPlayMode") is on. Opening never blocks the caller: the file starts once the engine
// reports it open, and a newer choice replaces one still opening.
class MBProxyPlayer : public QObject, public ZQUltraPlayerDelegate
{
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<ZQUltraPlayer>()>;
    // Makes the widget that shows the engine's picture (null: the engine draws nowhere).
    using ViewFactory = std::function<QWidget *(ZQUltraPlayer &engine, QWidget *parent)>;

    // superView: where the picture goes (it fills it). Without factories the engine is the real one.
    explicit MBProxyPlayer(QWidget *superView, EngineFactory engines = {}, ViewFactory views = {});
    ~MBProxyPlayer() override;

    // Starts the file (an empty path stops).
    void setPlayFile(const QString &path);
    QString playFile() const { return m_path; }
    bool play();
    void pause();
    void resume();
    void stop();
    bool isPlay() const;
    QWidget *playerView() const { return m_view; }
    QSize aspectRatio() const { return {4, 4}; }
    // 0 to 100; the silent-play preference mutes whatever is set here.
    void setVolume(int volume);
    bool isSilent() const { return m_silent; }
    void seekRealPlayTime(double seconds);
    void seekDidStart();
    void seekDidEnd();
    double realProgressTime() const;
    double length() const;
    ZQUltraPlayer *engine() const { return m_engine.get(); }

    // --- ZQUltraPlayerDelegate
    void mediaPlayDidStarted() override;
    void mediaPlayDidEnd() override;
    void mediaPlayDidError(const QString &error) override;

private:
    void applyVolume();
    void showPicture(bool picture);

    QPointer<QWidget> m_superView;
    EngineFactory m_engines;
    ViewFactory m_views;
    std::unique_ptr<ZQUltraPlayer> m_engine;
    QPointer<QWidget> m_view;
    QString m_path;
    int m_volume = 100;
    bool m_silent = false;
    bool m_seekPaused = false;
    ObserverToken m_silentObserver;
};
