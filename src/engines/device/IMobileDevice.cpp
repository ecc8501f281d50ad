/*
 * Keeps one delegate pointer under a recursive mutex; notifyDelegate holds it through the whole
 * call, while the pointer deviceDelegate returns is no longer guarded.
 */
#include "IMobileDevice.h"

void IMobileDevice::setDeviceDelegate(IMobileDeviceDelegate *delegate)
{
    std::lock_guard lock(m_delegateMutex);
    m_delegate = delegate;
}

void IMobileDevice::notifyDelegate(const std::function<void(IMobileDeviceDelegate &)> &message)
{
    std::lock_guard lock(m_delegateMutex);
    if (m_delegate)
        message(*m_delegate);
}

IMobileDeviceDelegate *IMobileDevice::deviceDelegate() const
{
    std::lock_guard lock(m_delegateMutex);
    return m_delegate;
}
