// Starts a transfer's push of a file to an Android phone through the device layer (adb as found on
// PATH) and waits to be killed while it runs.

#include "AdbMedia.h"

#include <QCoreApplication>

#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    AdbMedia::Fields fields;
    fields.path = QStringLiteral("/storage/emulated/0/Video/pushed.mp4");
    fields.video = true;
    const auto entry = std::make_shared<AdbMedia>(QStringLiteral("PROBE0001"), fields);
    const IAsyncTaskPtr push = entry->write(QString::fromLocal8Bit(argv[1]), nullptr);
    if (!push)
        return 1;
    for (;;)
        ::pause();
}
