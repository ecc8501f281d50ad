#pragma once

class IMobileDevice;

// Hears a device's connection events, on the framework's threads. Every message is optional.
class IMobileDeviceDelegate
{
public:
    virtual ~IMobileDeviceDelegate() = default;

    // A connection attempt ended; the device's connectionStatus tells how.
    virtual void mobileDeviceEndConnected(IMobileDevice &device) { (void)device; }
    virtual void mobileDeviceDisConnected(IMobileDevice &device) { (void)device; }
    // Whether the program may keep the device's screen on during long work.
    virtual bool mobileDevicePreventScreenOff(IMobileDevice &device)
    {
        (void)device;
        return false;
    }
    virtual void mobileDeviceBeginConnected(IMobileDevice &device) { (void)device; }
    virtual void mobileDeviceConnected(IMobileDevice &device) { (void)device; }
};
