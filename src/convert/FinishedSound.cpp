#include "FinishedSound.h"

#include "AppPaths.h"
#include "IM_Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

QString FinishedSound::soundFile()
{
    return QDir(AppPaths::resourcesFolder()).filePath(QStringLiteral("sounds/Finished.wav"));
}

bool FinishedSound::play(const MpvSound::Options &mpvOptions)
{
    const QString file = soundFile();
    if (!QFileInfo::exists(file)) {
        IM_Logger::info(QStringLiteral("FinishedSound: no sound file at %1").arg(file));
        return false;
    }
    for (const QString &program : {QStringLiteral("pw-play"), QStringLiteral("paplay"), QStringLiteral("aplay")}) {
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            continue;
        const QStringList arguments
            = program == QLatin1String("aplay") ? QStringList {QStringLiteral("-q"), file} : QStringList {file};
        if (QProcess::startDetached(path, arguments))
            return true;
    }
    // No player program: libmpv, which the player links anyway, plays it on a worker thread and
    // logs when there is no audio output to play it on.
    return MpvSound::play(file, {}, mpvOptions);
}
