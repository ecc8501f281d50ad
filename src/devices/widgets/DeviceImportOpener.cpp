/*
 * Holds at most one current import window and relays its media to the handler. A new request gets
 * a fresh window unless the last one is still visible or still has an adding dialog.
 */
#include "DeviceImportOpener.h"

#include "DeviceMediaAddCtrl.h"
#include "DeviceMediaLoadWndCtrl.h"

DeviceImportOpener::DeviceImportOpener(Handler handler)
    : m_handler(std::move(handler))
{
}

DeviceImportOpener::~DeviceImportOpener()
{
    if (m_window) {
        m_window->setDelegate(nullptr);
        delete m_window;
    }
}

DeviceMediaLoadWndCtrl *DeviceImportOpener::window() const
{
    return m_window;
}

void DeviceImportOpener::open(QWidget *parent, bool phones)
{
    if (m_window && (m_window->isVisible() || m_window->addCtrl())) {
        if (m_window->isVisible())
            m_window->raise();
        return;
    }
    if (m_window) {
        // Cleared first, because deleteLater leaves the old window alive until the event loop
        // runs, and this opener must hear no more from it.
        m_window->setDelegate(nullptr);
        m_window->deleteLater();
    }
    m_window = new DeviceMediaLoadWndCtrl(parent);
    m_window->setDelegate(this);
    if (phones)
        m_window->setStrLoadType(QStringLiteral("Device"));
    m_window->openModal(parent ? parent->window()->frameGeometry() : QRect(), phones);
}

void DeviceImportOpener::deviceMediaNeedAdd(DeviceMediaLoadWndCtrl &, const IM_MediaItemList &medias)
{
    if (!medias.isEmpty() && m_handler)
        m_handler(medias);
}
