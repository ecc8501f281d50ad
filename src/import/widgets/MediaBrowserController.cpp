/*
 * Sits between the browser view and the delegate: picked files go out through the add handler,
 * while refresh, page and preview requests are passed in to the view. The view is held by a
 * guarded pointer, because a window that has taken it may destroy it first, so the forwarded
 * requests do nothing once it is gone. Files picked while no delegate is set are dropped.
 */
#include "MediaBrowserController.h"

#include "IM_Logger.h"
#include "MediaBrowserControllerDelegate.h"
#include "MediaBrowserView.h"

#include <QStringList>

#include <exception>

namespace {

QString describe(const MediaAdderInfoList &medias)
{
    QStringList paths;
    for (const MediaAdderInfo &media : medias)
        paths << media.urlString;
    return paths.join(QStringLiteral(", "));
}

} // namespace

MediaBrowserController::MediaBrowserController(MediaBrowserView *view, QObject *parent)
    : QObject(parent)
    , m_view(view ? view : new MediaBrowserView)
{
    m_view->setAddHandler([this](const MediaAdderInfoList &medias) { addMedias(medias); });
}

MediaBrowserController::~MediaBrowserController()
{
    if (!m_view)
        return;
    // The handler captures this controller, so a view that lives on in its window must not keep
    // it.
    m_view->setAddHandler({});
    // A view no window has taken is still ours; one inside a window goes with that window.
    if (!m_view->parent())
        delete m_view.data();
}

QWidget *MediaBrowserController::view() const
{
    return m_view;
}

void MediaBrowserController::refresh()
{
    if (!m_view)
        return;
    m_view->applyTheme();
    m_view->reload();
}

void MediaBrowserController::stopPreview()
{
    if (m_view)
        m_view->stopPreview();
}

void MediaBrowserController::setDisplayPage(unsigned page)
{
    if (m_view)
        m_view->setDisplayPage(int(page));
}

void MediaBrowserController::addMedias(const MediaAdderInfoList &medias)
{
    if (!m_delegate)
        return;
    // The call comes from a Qt signal of the view, and an exception must not travel back through
    // Qt's event handling.
    try {
        m_delegate->importMediasFromMediaBrowers(medias);
    } catch (const std::exception &e) {
        IM_Logger::error(QStringLiteral("adding media from the browser failed (%1): %2")
                             .arg(describe(medias), QString::fromUtf8(e.what())));
    } catch (...) {
        IM_Logger::error(QStringLiteral("adding media from the browser failed (%1)").arg(describe(medias)));
    }
}
