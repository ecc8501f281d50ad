/*
 * Runs the helper program on a disc path and turns its text output into a pair of region masks.
 * readHelperOutput starts the process without waiting for it, and the output arrives through done;
 * parse is a separate step for the caller to apply to it. Empty output stands for a failed run,
 * and parse answers nullopt for it as for other malformed text.
 */
#include "DiscRegion.h"

#include "ChildProcessLifetime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QString HelperName = QStringLiteral("VAZIrod");

std::optional<int> maskOf(const QByteArray &word)
{
    const QList<QByteArray> parts = word.split(':');
    if (parts.size() != 2 || parts.at(0).isEmpty() || parts.at(1).isEmpty())
        return std::nullopt;
    bool ok = false;
    const int value = parts.at(1).toInt(&ok, 10);
    // toInt accepts a leading plus sign, so "+5" has to be refused separately.
    if (!ok || value < 0 || value > 255 || parts.at(1).startsWith('+'))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<DiscRegion> DiscRegion::parse(const QByteArray &output)
{
    const QList<QByteArray> words = output.simplified().split(' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (!words.at(i).startsWith("discRegion"))
            continue;
        if (i + 1 >= words.size())
            return std::nullopt;
        // For "discRegion:254 driveRegion:253" the masks are 254 and 253; mismatches then finds
        // 254 | 253 = 255, so no region is left.
        const std::optional<int> disc = maskOf(words.at(i));
        const std::optional<int> drive = maskOf(words.at(i + 1));
        if (!disc || !drive)
            return std::nullopt;
        return DiscRegion {*disc, *drive};
    }
    return std::nullopt;
}

QString DiscRegion::helperPath()
{
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(HelperName);
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
    return QStandardPaths::findExecutable(HelperName);
}

void DiscRegion::readHelperOutput(const QString &discPath, QObject *context, std::function<void(QByteArray)> done,
                                  const QString &helper)
{
    auto *process = new QProcess(context);
    process->setProgram(helper);
    process->setArguments({discPath});
    process->setStandardErrorFile(QProcess::nullDevice());
    endWithThisProcess(*process);
    QObject::connect(process, &QProcess::finished, context, [process, done](int exitCode, QProcess::ExitStatus status) {
        const QByteArray out = process->readAllStandardOutput();
        process->deleteLater();
        done(status == QProcess::NormalExit && exitCode == 0 ? out : QByteArray());
    });
    QObject::connect(process, &QProcess::errorOccurred, context, [process, done](QProcess::ProcessError error) {
        // A process that started and then crashed also emits finished, which answers for it;
        // acting only on a failed start keeps done to one call.
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        done({});
    });
    if (helper.isEmpty()) {
        process->deleteLater();
        // Queued, so that done is not called before this method has returned.
        QMetaObject::invokeMethod(
            context, [done] { done({}); }, Qt::QueuedConnection);
        return;
    }
    process->start();
}
