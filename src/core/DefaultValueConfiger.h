#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>

// The application's settings at start-up: the registered defaults of every key, the first-start
// rules, the one-time migrations, and the product folders that every remembered output folder falls
// back to.
//
// The application calls initDefaultValues() once, before any window exists, and
// initDefaultProductFolder() once when it is about to finish launching. Registered values live in
// memory only and are registered again at every start; FirstOpenDay, the migration flag and the
// remembered folders are stored.
class DefaultValueConfiger
{
public:
    // Runs the preference migration, registers the defaults and marks the first start.
    static void initDefaultValues();
    // Adds the downloader's keys to the registration dictionary.
    static void adaptToDownloadDefaultValue(QVariantMap &defaults);
    // Moves the old converted-folder key over and makes every output folder exist and be usable.
    static void initDefaultProductFolder();

    // The remembered output folders, in the order they are checked: each key with its default path.
    static QList<std::pair<QString, QString>> productFolders();

    // The number of physical processor cores (not hardware threads), from the kernel's CPU topology in
    // sysCpuFolder, else from cpuInfo; none when neither tells.
    static std::optional<int> physicalCoreCount(const QString &sysCpuFolder, const QString &cpuInfo);
    // Where initDefaultValues() reads the topology; empty texts restore the system's own files.
    static void setCpuTopologyForTesting(const QString &sysCpuFolder, const QString &cpuInfo);
};

// Makes defaultPath exist, then keeps the folder remembered under key when it is an existing, writable
// folder; otherwise remembers defaultPath instead (and logs why).
void checkOutputDir(const QString &key, const QString &defaultPath);
