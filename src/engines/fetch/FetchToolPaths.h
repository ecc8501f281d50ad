#pragma once

#include <QString>

// Where the programs the engine starts are: the path the user set when it names an executable file,
// else the program beside our own executable, else the first one on PATH; empty when none is found.
namespace FetchToolPaths {

QString resolve(const QString &configuredPath, const QString &programName);
// The user-default keys of the configured paths.
inline const QString kYtDlpDefaultsKey = QStringLiteral("DownloadYtDlpPath");
inline const QString kFFmpegDefaultsKey = QStringLiteral("DownloadFFmpegPath");

} // namespace FetchToolPaths
