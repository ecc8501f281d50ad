#pragma once

#include <QSet>
#include <QString>

#include <functional>
#include <memory>

// The copies an import from a device makes of the device's files on this computer (a node's local
// path, in the cache): a copy lives while something uses it, and no longer. Every copy is recorded in
// a stored list before it is made, so that what a run left (it was closed, or killed in the middle of
// a copy) is found by the next one.
//
// A copy is in use while a hold on it lives: the import holds what it copies, each media item loaded
// from a copy holds it (itemKey) as long as that item lives (its row, its conversion, its player). The
// last hold gone, the copy is removed, off the calling thread. At start and at quit the recorded copies
// nothing holds go too. Never removed: a copy that another instance on this home holds, or that a
// stored row (storedFiles) names.
class DeviceImportCopies
{
public:
    using Hold = std::shared_ptr<const void>;

    // The key of a media item's extras under which the item holds its copy.
    static QString itemKey();

    // A hold on the copy at path, recorded before it is made; null for a path outside copiesFolder()
    // (a file read where it is), which is no copy and never removed. Blocks on the file system: off the
    // main thread.
    static Hold hold(const QString &path);

    // Removes the recorded copies that nothing holds, with what a copy cut off left beside them, and
    // forgets them. atQuit: this run's own holds no longer count (nothing of this run outlives it).
    // Blocks on the file system. Answers how many copies were removed.
    static int removeUnused(bool atQuit);

    // The files the stored rows name (the Converted list's): a copy among them is never removed. Any
    // thread; blocking.
    using StoredFiles = std::function<QSet<QString>()>;
    static void setStoredFiles(StoredFiles files);

    // The folder the copies are made in (inside the app's temporary folder). Whatever the stored list
    // names elsewhere is left where it is, and forgotten.
    static QString copiesFolder();

    // The stored list: the app's support folder / "DeviceImportCopies.plist". A damaged one is set
    // aside, and the list starts again empty.
    static QString listPath();
    // Tests: the removals a released hold starts have ended.
    static void waitForRemovals();
};
