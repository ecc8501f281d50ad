/*
 * Answers questions about the machine, the application's property lists and installed programs,
 * and passes sleep and shutdown requests to PowerManager. Property list contents are read on first
 * use and then kept for the life of the process, so later changes to those files are not seen.
 * Lookups report failure through empty values, false or a negative number, not exceptions.
 */
#include "PlatformFunctions.h"

#include "AppPaths.h"
#include "GolobFun.h"
#include "IM_Logger.h"
#include "Localizer.h"
#include "MainThread.h"
#include "PowerManager.h"
#include "PropertyList.h"

#include <QStandardPaths>

#include <unistd.h>

namespace {

// Packs four characters with the first in the highest byte: "slep" becomes 0x736C6570. The array
// size of 5 counts the closing NUL, so a literal of another length does not compile.
constexpr quint32 fourCC(const char (&code)[5])
{
    return quint32(quint8(code[0])) << 24 | quint32(quint8(code[1])) << 16 | quint32(quint8(code[2])) << 8
        | quint32(quint8(code[3]));
}

const QVariantMap &infoPlist()
{
    // The static's initialiser runs once even when several threads arrive together. A failed read
    // is kept too, as an empty map, so the error is logged once and not retried.
    static const QVariantMap info = [] {
        const QString path = AppPaths::resourcesFolder() + QStringLiteral("/Info.plist");
        const PlistResult read = PropertyList::readResource(path);
        if (!read.ok) {
            IM_Logger::error(QStringLiteral("ValueForKeyInInfoPlist: cannot read %1: %2").arg(path, read.error));
            return QVariantMap();
        }
        return read.value.toMap();
    }();
    return info;
}

} // namespace

int normalizedCPUNumber(long reported)
{
    // sysconf reports failure as -1, which is passed on; 0 is raised to 1, and a value too large
    // for int is capped.
    if (reported < 0)
        return -1;
    return reported < 1 ? 1 : int(std::min<long>(reported, std::numeric_limits<int>::max()));
}

int getCPUNumber()
{
    return normalizedCPUNumber(::sysconf(_SC_NPROCESSORS_ONLN));
}

QVariant ValueForKeyInInfoPlist(const QString &key)
{
    if (key.isNull())
        return {};
    return infoPlist().value(key);
}

QVariant ValueForKeyInLocalizedInfoDictionary(const QString &key)
{
    const QVariant plain = ValueForKeyInInfoPlist(key);
    if (plain.typeId() != QMetaType::QString || plain.toString().isEmpty())
        return {};
    const QString translated = Localizer::string(plain.toString());
    // A result equal to the source text counts as having no translation, so the caller gets an
    // invalid QVariant and not the plain value.
    if (translated == plain.toString())
        return {};
    return translated;
}

QVariantList externalSubtitleLanguages()
{
    static const QVariantList languages = [] {
        const PlistResult read
            = PropertyList::readResource(AppPaths::resourcesFolder() + QStringLiteral("/SubtitleLanguagesParam.plist"));
        return read.ok ? read.value.toMap().value(QStringLiteral("SupportLanguages")).toList() : QVariantList();
    }();
    return languages;
}

bool hasInstalledAppWithBundleID(const QString &bundleId)
{
    if (bundleId.isEmpty())
        return false;
    // The identifier becomes a file name below, so a slash would let it point into another folder.
    if (bundleId.contains(QLatin1Char('/'))) {
        IM_Logger::error(
            QStringLiteral("An error occurred when find app with bundleID(%1), osstatus = %2").arg(bundleId).arg(-50));
        return false;
    }
    const QString entry
        = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, bundleId + QStringLiteral(".desktop"));
    if (entry.isEmpty()) {
        IM_Logger::info(QStringLiteral("The app with bundleID(%1) not found").arg(bundleId));
        return false;
    }
    IM_Logger::info(QStringLiteral("The app with bundleID(%1), url is:%2").arg(bundleId, entry));
    return true;
}

int SendAppleEventToSystemProcess(quint32 eventId)
{
    const bool sleep = eventId == fourCC("slep");
    if (!sleep && eventId != fourCC("shut"))
        return -1708; // the event is not handled
    // The lambdas capture the flag by value, since they may run after this function has returned.
    dispatchOnMainThread([sleep] {
        const auto done = [sleep](bool ok, const QString &error) {
            if (!ok)
                IM_Logger::error(QStringLiteral("SendAppleEventToSystemProcess: %1 failed: %2")
                                     .arg(sleep ? QStringLiteral("sleep") : QStringLiteral("shut down"), error));
        };
        if (sleep)
            PowerManager::shared().suspend(nullptr, done);
        else
            PowerManager::shared().powerOff(nullptr, done);
    });
    // Zero means only that the request was handed on; a later failure appears in the log, not
    // here.
    return 0;
}

bool isDRMProtected(const QString &)
{
    return false;
}

bool isOSOfLion()
{
    return GolobFun::isOSOfLion();
}

bool isOSOfCatalina()
{
    const std::optional<GolobFun::SystemVersion> version = GolobFun::systemVersion();
    // With no version installed the answer is true; 10.14 gives false, 10.15 and 11.0 give true.
    return !version || GolobFun::isAtLeast(*version, 10, 15);
}
