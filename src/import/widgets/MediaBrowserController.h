#pragma once

#include "MediaAdderInfo.h"

#include <QObject>
#include <QPointer>

class MediaBrowserControllerDelegate;
class MediaBrowserView;
class QWidget;
class ThumbnailCenter;

// The app's side of the media browser: it makes the browser view and passes the files the user picks
// there to its delegate (the main window), which adds them to the page that shows. The shell puts
// view() into a window of its own, calls refresh() when the theme changes and stopPreview() when that
// window hides or closes.
class MediaBrowserController : public QObject
{
    Q_OBJECT
public:
    // view: the browser to serve (a fresh one over the user's folders when null); the controller owns
    // it until a window takes it as a child.
    explicit MediaBrowserController(MediaBrowserView *view = nullptr, QObject *parent = nullptr);
    ~MediaBrowserController() override;

    MediaBrowserControllerDelegate *delegate() const { return m_delegate; }
    // Not owned; must outlive the controller or be reset.
    void setDelegate(MediaBrowserControllerDelegate *delegate) { m_delegate = delegate; }

    QWidget *view() const;
    MediaBrowserView *browserView() const { return m_view; }
    // The theme again, and the shown folder listed again.
    void refresh();
    void stopPreview();
    void setDisplayPage(unsigned page);

    // The picked files go to the delegate. A failure there is logged and goes no further.
    void addMedias(const MediaAdderInfoList &medias);

private:
    QPointer<MediaBrowserView> m_view;
    MediaBrowserControllerDelegate *m_delegate = nullptr;
};
