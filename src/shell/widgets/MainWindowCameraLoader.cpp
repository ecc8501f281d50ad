/*
 * Covers the main window with a loading sheet while a camcorder is probed, then asks the host for
 * the camcorder sheet. The manager drives it through the notify methods, which share one guarded
 * pointer, m_cameraWndCtl, to the current loading sheet. A start creates the sheet if the window
 * is free; a result or a cancel ends it through closeLoadingSheet. The user's own Cancel travels
 * the other way, from the sheet's callback to the manager.
 */
#include "MainWindowCameraLoader.h"

#include "CameraDeviceManager.h"
#include "CameraWindowController.h"
#include "IM_Logger.h"

#include <QApplication>
#include <QWidget>

MainWindowCameraLoader::MainWindowCameraLoader(CameraDeviceManager &manager, Host host)
    : m_manager(manager)
    , m_host(std::move(host))
{
    m_manager.setShowInfoDelegate(this);
}

MainWindowCameraLoader::~MainWindowCameraLoader()
{
    // Another delegate may have been set since construction; that one must stay registered.
    if (m_manager.showInfoDelegate() == this)
        m_manager.setShowInfoDelegate(nullptr);
    // The sheet's end callback captures this, so a sheet still held is destroyed at once instead
    // of being left to outlive the loader.
    if (m_cameraWndCtl) {
        m_cameraWndCtl->disconnect();
        delete m_cameraWndCtl.data();
    }
}

bool MainWindowCameraLoader::windowIsFree() const
{
    // A missing window function counts as not free, while a missing deviceWindowVisible counts as
    // no device window on screen.
    QWidget *window = m_host.window ? m_host.window() : nullptr;
    // A window-modal sheet counts as a modal widget too.
    return window && window->isVisible() && !QApplication::activeModalWidget()
        && !(m_host.deviceWindowVisible && m_host.deviceWindowVisible());
}

void MainWindowCameraLoader::notifyStartCameraLoader()
{
    IM_Logger::info(QStringLiteral("notifyStartLoadAVCHDFolder Start... "));
    if (windowIsFree()) {
        // The pointer holds one sheet, so an earlier one is ended before it is overwritten and out
        // of reach.
        closeLoadingSheet();
        m_cameraWndCtl = new CameraWindowController(m_host.window());
        // The callback needs its own guarded pointer: closeLoadingSheet clears the member before
        // it ends the sheet.
        const QPointer<CameraWindowController> sheet = m_cameraWndCtl;
        m_cameraWndCtl->runModalWindow([this, sheet](CameraWindowController::End how) {
            if (sheet)
                sheet->deleteLater();
            // The user's Cancel stops the probing; an end by the manager needs nothing more.
            if (how == CameraWindowController::End::Cancelled)
                m_manager.cancelLoadCameraMediaVideo();
        });
    }
    IM_Logger::info(QStringLiteral("notifyStartLoadAVCHDFolder End... "));
}

void MainWindowCameraLoader::notifyShowCameraInfomation(const CameraMediaItemPtr &source)
{
    IM_Logger::info(QStringLiteral("notifyShowCameraInfomation start... "));
    // Only a load the user saw begin ends in the camcorder sheet.
    if (m_cameraWndCtl && m_cameraWndCtl->isVisible()) {
        // Closed even when the source is null or has no clips; in that case no camcorder sheet
        // follows.
        closeLoadingSheet();
        if (source && source->videoItemCount() > 0)
            showCameraInfoWindow(source->serialNumberID());
    }
    IM_Logger::info(QStringLiteral("notifyShowCameraInfomation end... "));
}

void MainWindowCameraLoader::notifyShowCameraInfoForID(const QString &serialNumber)
{
    IM_Logger::info(QStringLiteral("notifyShowCameraInfoForID enter... "));
    // Unlike notifyShowCameraInfomation, this needs no visible loading sheet and checks no clip
    // count.
    closeLoadingSheet();
    showCameraInfoWindow(serialNumber);
    IM_Logger::info(QStringLiteral("notifyShowCameraInfoForID  end... "));
}

void MainWindowCameraLoader::notifyCancelCameraLoader()
{
    closeLoadingSheet();
}

void MainWindowCameraLoader::closeLoadingSheet()
{
    if (CameraWindowController *sheet = m_cameraWndCtl.data()) {
        // Cleared before endSheet, so a call that comes back here during the ending finds nothing
        // left to close.
        m_cameraWndCtl = nullptr;
        sheet->endSheet();
    }
}

void MainWindowCameraLoader::showCameraInfoWindow(const QString &serialNumber)
{
    IM_Logger::info(QStringLiteral("showCameraInfoWindow start...."));
    if (m_host.showCamcorderSheet)
        m_host.showCamcorderSheet(serialNumber);
    IM_Logger::info(QStringLiteral("showCameraInfoWindow end...."));
}
