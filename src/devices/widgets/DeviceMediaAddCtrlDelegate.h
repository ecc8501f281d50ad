#pragma once

class DeviceMediaAddCtrl;

// Hears that the adding dialog has items to hand over (read them with getNeedAddItem).
class DeviceMediaAddCtrlDelegate
{
public:
    virtual ~DeviceMediaAddCtrlDelegate() = default;
    virtual void deviceMediaDidExportFinish(DeviceMediaAddCtrl & /*dialog*/) { }
};
