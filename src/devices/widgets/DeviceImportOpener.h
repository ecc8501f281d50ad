#pragma once

#include "DeviceMediaLoadDelegate.h"

#include <QPointer>

#include <functional>

class DeviceMediaLoadWndCtrl;
class QWidget;

// Opens the device import window for the main window (phones, or camcorders) and passes on what it
// adds: an empty list is ignored, any other goes to the handler. One window at a time: while one is
// open, or its adding dialog works, another request only raises it.
class DeviceImportOpener : public DeviceMediaLoadDelegate
{
public:
    using Handler = std::function<void(const IM_MediaItemList &items)>;

    explicit DeviceImportOpener(Handler handler);
    ~DeviceImportOpener() override;
    DeviceImportOpener(const DeviceImportOpener &) = delete;
    DeviceImportOpener &operator=(const DeviceImportOpener &) = delete;

    // parent: the main window (the import window is centred on it).
    void open(QWidget *parent, bool phones);
    DeviceMediaLoadWndCtrl *window() const;

    void deviceMediaNeedAdd(DeviceMediaLoadWndCtrl &window, const IM_MediaItemList &medias) override;

private:
    Handler m_handler;
    QPointer<DeviceMediaLoadWndCtrl> m_window;
};
