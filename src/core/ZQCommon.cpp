/*
 * Keeps at most one sleep inhibitor in a shared object: dropping it lets the system sleep, and
 * requests are not counted, so one release undoes however many requests came before.
 */
#include "ZQCommon.h"

#include "IM_Logger.h"
#include "PowerManager.h"

ZQCommon::ZQCommon() = default;
ZQCommon::~ZQCommon() = default;

ZQCommon &ZQCommon::share()
{
    static ZQCommon common;
    return common;
}

void ZQCommon::enablePowerSave(bool enable)
{
    if (enable) {
        m_inhibitor.reset();
        return;
    }
    if (m_inhibitor)
        return;
    m_inhibitor = PowerManager::shared().inhibitSleep(
        QStringLiteral("Player is in playback."), [](bool ok, const QString &error) {
            if (!ok)
                IM_Logger::error(QStringLiteral("Can't disable powersave: %1").arg(error));
        });
}
