#pragma once

#include <QString>

// The IFO file that describes a DVD's VOB or BUP file: VTS_NN_M.VOB and VTS_NN_0.BUP give VTS_NN_0.IFO,
// VIDEO_TS.VOB and VIDEO_TS.BUP give VIDEO_TS.IFO, looked up in the same folder whatever the case of
// the names. An empty text when the path is no such file or the IFO file does not exist.
QString GetCorrespondingIfoFile(const QString &path);
