/*
 * Forwards the default reveal to FileOperations, which keeps that include out of the header.
 */
#include "ConvertRowActionOpener.h"

#include "FileOperations.h"

void ConvertRowActionOpener::revealInFileManager(const QStringList &paths)
{
    FileOperations::revealInFileManager(paths);
}
