#pragma once

#include <QString>

#include <optional>

// The output-folder rules of the conversion list and the tests it makes of a folder before a run.
namespace OutputFolder {

// 0 missing, 1 exists but cannot be read, 2 readable but not writable, 3 readable and writable.
enum Status { Missing = 0, Unreadable = 1, ReadOnly = 2, Usable = 3 };
int folderStatus(const QString &path);

// The folder an output goes to. With sameAsSource and a source path whose last "/" is past index 0:
// the source's folder, or for a VOB/VRO file inside the damaged-VOB repair folder ("VOBRepair") the
// disc folder it was copied from. Otherwise the preferred folder, else the default folder.
QString forSource(const QString &sourcePath, bool sameAsSource, const QString &preferredFolder,
                  const QString &defaultFolder);

// The space the user may still write on the volume that holds path (or would hold it: the nearest
// existing folder above a missing one), in MiB (1,048,576 bytes); 0 when it cannot be measured.
// Space reserved for the system is not counted: an unprivileged writer cannot use it.
float freeSpaceMiB(const QString &path);
// Whether a volume with freeMiB free can take outputs estimated at estimateBytes, with a fifth more
// for the estimate's error. roundFirst rounds the estimate in MiB to single precision first.
bool hasRoomFor(qint64 estimateBytes, float freeMiB, bool roundFirst = false);
// The volume (device) that holds path or would hold it; nullopt when nothing along the path exists.
std::optional<quint64> volumeOf(const QString &path);

// Whether the output format belongs to a web-video category ("YouTube", "Facebook" or "Vimeo",
// compared exactly): such outputs get their index moved to the front.
bool isWebVideoFormat(int formatId);

} // namespace OutputFolder
