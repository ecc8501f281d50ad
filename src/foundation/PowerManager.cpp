/*
 * Keeps one PowerManager for the process, created as a LogindPowerManager on first use unless
 * another was installed.
 */
#include "PowerManager.h"

#include "LogindPowerManager.h"

namespace {
std::unique_ptr<PowerManager> &sharedInstance()
{
    static std::unique_ptr<PowerManager> instance;
    return instance;
}
} // namespace

PowerManager &PowerManager::shared()
{
    auto &instance = sharedInstance();
    if (!instance)
        instance = std::make_unique<LogindPowerManager>();
    return *instance;
}

void PowerManager::installForTesting(std::unique_ptr<PowerManager> manager)
{
    // Destroys the previous instance, ending references shared() gave out.
    sharedInstance() = std::move(manager);
}
