/*
 * Returns null on every call, with call_once limiting the error to one line per process.
 */
#include "FinchletHelper.h"

#include "IM_Logger.h"

#include <mutex>

FinchletHelper *FinchletHelper::sharedInstance()
{
    static std::once_flag logged;
    std::call_once(logged, [] { IM_Logger::error(QStringLiteral("Failed to load Finchlet......")); });
    return nullptr;
}
