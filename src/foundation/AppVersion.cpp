/*
 * Wraps the build's version macro in a QString literal without run-time conversion.
 */
#include "AppVersion.h"

#ifndef VANTIQA_VERSION
#error "VANTIQA_VERSION comes from the build's project version"
#endif

QString appVersion()
{
    return QStringLiteral(VANTIQA_VERSION);
}
