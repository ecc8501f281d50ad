#include "IMobileDevice.h"

void IMobileDevice::setDeviceDelegate(IMobileDeviceDelegate *delegate)
{
    std::lock_guard lock(m_delegateMutex);
    m_delegate = delegate;
}

IMobileDeviceDelegate *IMobileDevice::deviceDelegate() const
{
    std::lock_guard lock(m_delegateMutex);
    return m_delegate;
}
