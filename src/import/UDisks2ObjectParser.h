#pragma once

#include "VolumeInfo.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

class QDBusArgument;

// Reading the answer of UDisks2's GetManagedObjects: every object path with its interfaces and their
// properties. Kept apart from the D-Bus traffic so it can be checked with canned answers.
namespace UDisks2ObjectParser {

// Interface name -> property name -> value.
using Interfaces = QMap<QString, QVariantMap>;
// Object path -> its interfaces.
using ManagedObjects = QMap<QString, Interfaces>;

// Demarshals an a{oa{sa{sv}}} argument. A malformed argument gives what was read before the fault.
ManagedObjects managedObjects(const QDBusArgument &argument);

// The volumes among the objects: each block device that carries a file system, unless UDisks2 says
// to ignore it, with its mount point and its drive's properties. In object-path order.
QList<VolumeInfo> volumes(const ManagedObjects &objects);

} // namespace UDisks2ObjectParser
