#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// Questions about the system and the application, and the two power requests of the end-of-queue
// action. Any thread unless noted.

// The number of processors online; -1 when the system cannot say; at least 1 otherwise.
int getCPUNumber();
// How a processor count reported by the system is passed on: a failed query (negative) stays -1,
// anything below 1 becomes 1.
int normalizedCPUNumber(long reported);

// A value of the application's Info.plist (resources/Info.plist); invalid for a null key or a
// missing entry.
QVariant ValueForKeyInInfoPlist(const QString &key);
// The translation of that value in the interface language; invalid when there is none.
QVariant ValueForKeyInLocalizedInfoDictionary(const QString &key);

// The "SupportLanguages" array of the resource "SubtitleLanguagesParam.plist", read once; empty when
// the resource is missing.
QVariantList externalSubtitleLanguages();

// Whether a desktop application with that identifier is installed (its "<id>.desktop" entry).
bool hasInstalledAppWithBundleID(const QString &bundleId);

// Four-character power events: 'slep' suspends the system and 'shut' powers it off, through the
// power manager. Returns 0 once the request is on its way (the outcome is logged), -1708 for any
// other event. The request is made on the main thread.
int SendAppleEventToSystemProcess(quint32 eventId);

// Media protection is not tested on this system: always false.
bool isDRMProtected(const QString &path);

// The system tests for the 10.7 and 10.15 features (see GolobFun): true on Linux.
bool isOSOfLion();
bool isOSOfCatalina();
