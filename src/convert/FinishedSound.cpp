#include "FinishedSound.h"

#include "AppPaths.h"
#include "ChildProcessLifetime.h"
#include "IM_Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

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
        // Not detached: the player ends with the application, and goes once it has played the sound.
        auto started = std::make_unique<QProcess>();
        started->setStandardInputFile(QProcess::nullDevice());
        started->setStandardOutputFile(QProcess::nullDevice());
        started->setStandardErrorFile(QProcess::nullDevice());
        endWithThisProcess(*started);
        started->start(path, arguments);
        if (started->state() == QProcess::NotRunning)
            continue;
        // From here the application holds it until it ends.
        QProcess *player = started.release();
        player->setParent(QCoreApplication::instance());
        QObject::connect(player, &QProcess::finished, player, &QObject::deleteLater);
        // A program that turns out not to run (its start is told later) leaves the sound to libmpv.
        QObject::connect(
            player, &QProcess::errorOccurred, player, [player, file, mpvOptions](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart)
                    return;
                IM_Logger::info(QStringLiteral("FinishedSound: %1 could not start").arg(player->program()));
                player->deleteLater();
                MpvSound::play(file, {}, mpvOptions);
            });
        return true;
    }
    // No player program: libmpv, which the player links anyway, plays it on a worker thread and
    // logs when there is no audio output to play it on.
    return MpvSound::play(file, {}, mpvOptions);
}
