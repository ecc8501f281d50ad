/*
 * Holds a plain, unowned pointer to the process-wide directory; installing null clears it again.
 */
#include "CameraDeviceDirectory.h"

namespace {
CameraDeviceDirectory *g_shared = nullptr;
}

CameraDeviceDirectory *CameraDeviceDirectory::shared()
{
    return g_shared;
}

void CameraDeviceDirectory::installShared(CameraDeviceDirectory *directory)
{
    g_shared = directory;
}
