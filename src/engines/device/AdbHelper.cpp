#include "AdbHelper.h"

#include "ChildProcessLifetime.h"
#include "IM_Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <mutex>

namespace {

std::mutex g_adbPathMutex;
QString g_adbPath;

} // namespace

QString AdbHelper::adbPath()
{
    {
        std::lock_guard lock(g_adbPathMutex);
        if (!g_adbPath.isEmpty())
            return g_adbPath;
    }
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("adb"));
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
    const QString found = QStandardPaths::findExecutable(QStringLiteral("adb"));
    return found.isEmpty() ? QStringLiteral("adb") : found;
}

void AdbHelper::setAdbPath(const QString &path)
{
    std::lock_guard lock(g_adbPathMutex);
    g_adbPath = path;
}

AdbHelper::Result AdbHelper::run(const QStringList &arguments, const QString &serial, int timeoutMs,
                                 const std::function<bool()> &stopped)
{
    QStringList all;
    if (!serial.isEmpty())
        all << QStringLiteral("-s") << serial;
    all << arguments;
    QProcess process;
    process.setProgram(adbPath());
    process.setArguments(all);
    process.setStandardInputFile(QProcess::nullDevice());
    // A push goes on writing the phone's file for as long as it runs: it must not outlive the app.
    endWithThisProcess(process);
    process.start();
    Result result;
    if (!process.waitForStarted(10000)) {
        IM_Logger::debug(QStringLiteral("adb could not start: %1").arg(process.errorString()));
        return result;
    }
    // Looked at in short steps, so that a stop ends the program without waiting for it.
    constexpr int kStepMs = 100;
    QElapsedTimer elapsed;
    elapsed.start();
    while (!process.waitForFinished(stopped ? kStepMs : timeoutMs) && process.state() != QProcess::NotRunning) {
        const bool stop = stopped && stopped();
        if (!stop && elapsed.elapsed() < timeoutMs)
            continue;
        process.kill();
        process.waitForFinished(3000);
        if (stop)
            IM_Logger::debug(QStringLiteral("adb %1 stopped").arg(arguments.value(0)));
        else
            IM_Logger::error(QStringLiteral("adb %1 timed out").arg(arguments.value(0)));
        return result;
    }
    result.output = process.readAllStandardOutput();
    result.errorOutput = process.readAllStandardError();
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return result;
}

QString AdbHelper::pipeExecuteCmd(const QStringList &arguments, const QString &serial)
{
    return QString::fromUtf8(run(arguments, serial).output);
}

namespace {

// Runs a command line in the phone's shell and answers whether it printed the word it ends with: the
// exit status of "adb shell" is lost on older phones, its output is not.
bool remoteCommandSaid(const QString &command, const char *word, const QString &serial)
{
    const AdbHelper::Result result = AdbHelper::run(
        {QStringLiteral("shell"), command + QStringLiteral(" && echo ") + QLatin1String(word)}, serial);
    if (!result.ok)
        return false;
    const QStringList lines = QString::fromUtf8(result.output).split(QLatin1Char('\n'));
    return std::any_of(lines.begin(), lines.end(),
                       [word](const QString &line) { return line.trimmed() == QLatin1String(word); });
}

} // namespace

bool AdbHelper::removeRemoteFile(const QString &devicePath, const QString &serial)
{
    const QString path = remoteShellQuote(devicePath);
    return remoteCommandSaid(QStringLiteral("rm -f %1; [ ! -e %1 ]").arg(path), "gone", serial);
}

bool AdbHelper::moveRemoteFile(const QString &from, const QString &to, const QString &serial, bool *taken)
{
    const QString target = remoteShellQuote(to);
    const QString working = remoteShellQuote(from);
    const QString name = remoteShellQuote(from.mid(from.lastIndexOf(QLatin1Char('/')) + 1));
    // "mv -n" refuses a taken name in the same step as the move: a file that appears after the first
    // look is kept. It says nothing when it refuses, so what stands where afterwards tells: the working
    // file still there was not moved. A phone whose mv has no -n (an old one) leaves it there too with
    // the name still free: it gets the look and the move, as before. A folder that took the name
    // meanwhile would have taken the file into it: it is taken out again.
    const QString script
        = QStringLiteral(
              "if [ -e %1 ] || [ -L %1 ]; then echo taken; exit; fi; "
              "mv -n %2 %1 2>/dev/null; "
              "if [ -e %2 ]; then if [ -e %1 ] || [ -L %1 ]; then echo taken; else mv %2 %1 && echo moved; fi; "
              "elif [ -d %1 ]; then rm -f %1/%3; echo taken; "
              "elif [ -f %1 ]; then echo moved; fi")
              .arg(target, working, name);
    const Result result = run({QStringLiteral("shell"), script}, serial);
    const QStringList lines = QString::fromUtf8(result.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString said = lines.isEmpty() ? QString() : lines.last().trimmed();
    const bool nameTaken = result.ok && said == QLatin1String("taken");
    if (taken)
        *taken = nameTaken;
    if (nameTaken)
        IM_Logger::info(QStringLiteral("%1 is taken on the phone: the copy is not put there").arg(to));
    return result.ok && said == QLatin1String("moved");
}

QString AdbHelper::remoteShellQuote(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\"'\"'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QList<AdbHelper::Listed> AdbHelper::parseDevices(const QString &output)
{
    QList<Listed> devices;
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        // "adb devices" ends the serial with a tab (so a serial may hold blanks); the long form pads
        // it with blanks. The state and the fields follow, separated by blanks.
        qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            tab = line.indexOf(QLatin1Char(' '));
        if (line.isEmpty() || line.startsWith(QLatin1Char('*')) || line.startsWith(QLatin1String("List of"))
            || tab <= 0)
            continue;
        Listed device;
        device.serial = line.left(tab);
        const QStringList fields = line.mid(tab + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        device.state = fields.value(0);
        for (const QString &field : fields) {
            if (field.startsWith(QLatin1String("model:")))
                device.model = field.mid(6).replace(QLatin1Char('_'), QLatin1Char(' '));
        }
        devices << device;
    }
    return devices;
}
