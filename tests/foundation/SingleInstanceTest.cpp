#include "SingleInstance.h"

#include "PumpEvents.h"
#include "TempHome.h"
#include "ThingsInPlace.h"
#include "Unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QtEndian>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// The second instance blocks while it forwards, as a separate process would; here it runs on a thread
// so that the first instance keeps serving on the main thread.
bool forwardFromAnotherThread(const QString &key, const QStringList &arguments)
{
    std::atomic<int> result {-1};
    std::thread second([&] {
        SingleInstance instance(key);
        result = instance.forwardArguments(arguments) ? 1 : 0;
    });
    pumpEventsUntil([&] { return result >= 0; }, 10000);
    second.join();
    return result == 1;
}

QByteArray header(quint32 length)
{
    char bytes[4];
    qToBigEndian(length, bytes);
    return QByteArrayLiteral("VQSI") + QByteArray(bytes, 4);
}

} // namespace

TEST(SingleInstance, ASecondStartForwardsItsArgumentsToTheFirst)
{
    SingleInstance first(QStringLiteral("Vantiqa"));
    ASSERT_TRUE(first.tryListen());
    EXPECT_TRUE(first.isListening());
    const QString path = SingleInstance::socketPath(QStringLiteral("Vantiqa"));
    EXPECT_TRUE(path.startsWith(QString::fromStdString(TempHome::path()) + QStringLiteral("/.runtime/")));
    EXPECT_TRUE(path.contains(QString::number(::getuid())));
    EXPECT_TRUE(QFileInfo::exists(path));

    QList<QStringList> received;
    QObject::connect(&first, &SingleInstance::argumentsReceived, &first,
                     [&](const QStringList &arguments) { received.append(arguments); });

    SingleInstance second(QStringLiteral("Vantiqa"));
    EXPECT_FALSE(second.tryListen()) << "the first instance is alive";

    const QList<QStringList> messages = {
        {QStringLiteral("drelvo://download?url=https%3A%2F%2Fexample.org%2Fv&title=A%20B")},
        {},
        {QString()},
        {QStringLiteral("/home/u/Vidéos/日本 clip.mp4"), QStringLiteral("two\nlines"), QStringLiteral("--flag")},
    };
    for (const QStringList &message : messages)
        EXPECT_TRUE(forwardFromAnotherThread(QStringLiteral("Vantiqa"), message)) << qPrintable(message.join(u'|'));
    EXPECT_EQ(received, messages);
}

TEST(SingleInstance, KeysAreSeparateInstances)
{
    SingleInstance a(QStringLiteral("Vantiqa"));
    SingleInstance b(QStringLiteral("Other"));
    EXPECT_TRUE(a.tryListen());
    EXPECT_TRUE(b.tryListen());
    // A key cannot lead the socket out of its folder.
    const QString odd = SingleInstance::socketPath(QStringLiteral("../../x y"));
    EXPECT_EQ(QFileInfo(odd).absolutePath(),
              QFileInfo(SingleInstance::socketPath(QStringLiteral("Vantiqa"))).absolutePath());
}

TEST(SingleInstance, OneKeyPerGraphicalSession)
{
    const auto key = [](const char *x11, const char *wayland) {
        return SingleInstance::sessionKey(QStringLiteral("Vantiqa"), QString::fromLatin1(x11),
                                          QString::fromLatin1(wayland));
    };
    // The user's own display and a virtual one are separate instances; screens of one display are not.
    EXPECT_NE(key(":0", ""), key(":99", ""));
    EXPECT_EQ(key(":0", ""), key(":0.0", ""));
    EXPECT_NE(key("localhost:10.0", ""), key(":10", ""));
    EXPECT_NE(key(":0", "wayland-0"), key(":0", ""));
    EXPECT_EQ(key(":0", "wayland-0"), key(":1", "wayland-0"));
    EXPECT_NE(key("", ""), key(":0", ""));
    EXPECT_NE(SingleInstance::socketPath(key(":0", "")), SingleInstance::socketPath(key(":99", "")));
}

TEST(SingleInstance, ForwardingWithoutAFirstInstanceFailsQuickly)
{
    SingleInstance lonely(QStringLiteral("Vantiqa"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(lonely.forwardArguments({QStringLiteral("drelvo://x")}));
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST(SingleInstance, ASocketLeftByACrashedInstanceIsTakenOver)
{
    // A bound socket that nobody listens on is what a killed instance leaves behind.
    const QString path = SingleInstance::socketPath(QStringLiteral("Vantiqa"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    ASSERT_LT(size_t(native.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, native.constData(), native.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));

    SingleInstance first(QStringLiteral("Vantiqa"));
    ASSERT_TRUE(first.tryListen());
    EXPECT_TRUE(first.isListening());
    QStringList received;
    QObject::connect(&first, &SingleInstance::argumentsReceived, &first,
                     [&](const QStringList &arguments) { received = arguments; });
    EXPECT_TRUE(forwardFromAnotherThread(QStringLiteral("Vantiqa"), {QStringLiteral("drelvo://after-crash")}));
    EXPECT_EQ(received, QStringList {QStringLiteral("drelvo://after-crash")});
}

// Under the socket's name a start finds, besides a socket left by a crash, whatever else was laid there:
// it is not the start's to delete. It is set aside (a folder is left, and the start goes on without
// listening), the start listens in its place, and nothing is made where a link points.
TEST(SingleInstance, WhateverElseIsInPlaceOfTheSocketIsSetAsideNotRemoved)
{
    const QString path = SingleInstance::socketPath(QStringLiteral("Vantiqa"));
    for (const Thing thing : kEveryThing) {
        SCOPED_TRACE(describe(thing));
        ASSERT_TRUE(makeThing(path, thing));
        {
            SingleInstance first(QStringLiteral("Vantiqa"));
            EXPECT_TRUE(first.tryListen());
            EXPECT_EQ(first.isListening(), thing != Thing::Folder);
        }
        // Any file is out of place under the socket's name, readable or not.
        EXPECT_TRUE(setAsideAsExpected(path, thing, QStringLiteral("not-a-file")))
            << setAsideBeside(path).join(u' ').toStdString();
        EXPECT_TRUE(noLinkTargetTouched(path));
        for (const QString &left : setAsideBeside(path))
            QFile::remove(QFileInfo(path).dir().filePath(left));
        QDir(path).removeRecursively();
    }
}

// The socket's folder may lie in a place others can write to (the temporary folder): a symbolic link
// laid there in its place is refused, and the folder it names is neither used nor tightened.
TEST(SingleInstance, ALinkInPlaceOfTheSocketFolderIsRefused)
{
    const QString target = QDir::homePath() + QStringLiteral("/elsewhere");
    const QString link = QDir::homePath() + QStringLiteral("/runtime");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0755), 0);
    ASSERT_TRUE(QFile::link(target, link));
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(link));
    struct Restore
    {
        QByteArray value;
        ~Restore() { qputenv("XDG_RUNTIME_DIR", value); }
    } restore {runtime};

    SingleInstance instance(QStringLiteral("Vantiqa"));
    ASSERT_TRUE(SingleInstance::socketPath(QStringLiteral("Vantiqa")).startsWith(link + QLatin1Char('/')));
    EXPECT_TRUE(instance.tryListen()) << "the app still starts";
    EXPECT_FALSE(instance.isListening());
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_TRUE(QDir(target).isEmpty());
}

// The lock file that keeps two starts apart is one of the app's own files: whatever lies at its name
// (a FIFO would hold the start in its open for good) is set aside, a folder is named in the log and
// passed by, and the start goes on to listen; a second start still finds the first. It runs as a user
// that permissions stop, so that an unreadable lock file is one also when the tests run as root.
TEST(SingleInstance, WhateverIsInPlaceOfTheLockFileDoesNotStopAStart)
{
    const QString key = QStringLiteral("Vantiqa");
    // The socket is named by the user: here, the one the calls run as.
    const QString childUser = QString::number(::geteuid() == 0 ? Unprivileged::kUserId : ::getuid());
    const QString lock = SingleInstance::socketPath(key).replace(QStringLiteral("-%1.socket").arg(::getuid()),
                                                                 QStringLiteral("-%1.socket").arg(childUser))
        + QStringLiteral(".lock");
    const QString runtime = QFileInfo(lock).absolutePath();
    for (const Thing thing : kEveryThing) {
        SCOPED_TRACE(describe(thing));
        ASSERT_TRUE(makeThing(lock, thing));
        Unprivileged::handOver(runtime.toStdString());
        const Unprivileged::Result run = Unprivileged::run(
            [&](std::string &out) {
                SingleInstance first(key);
                if (!first.tryListen() || !first.isListening()) {
                    out = "the first start does not listen";
                    return 0;
                }
                SingleInstance second(key);
                if (second.tryListen()) {
                    out = "a second start does not find the first";
                    return 0;
                }
                return 1;
            },
            30);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_TRUE(setAsideAsExpected(lock, thing)) << setAsideBeside(lock).join(u' ').toStdString();
        EXPECT_TRUE(noLinkTargetTouched(lock));
        // Ready for the next kind: what the case left goes.
        for (const QString &name :
             QDir(runtime).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QString left = runtime + QLatin1Char('/') + name;
            ::chmod(QFile::encodeName(left).constData(), 0700);
            if (!QFile::remove(left))
                QDir(left).removeRecursively();
        }
    }
}

TEST(SingleInstance, GarbageOnTheSocketIsDroppedAndServingGoesOn)
{
    SingleInstance first(QStringLiteral("Vantiqa"));
    ASSERT_TRUE(first.tryListen());
    int messages = 0;
    QObject::connect(&first, &SingleInstance::argumentsReceived, &first, [&](const QStringList &) { ++messages; });

    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"plain text", QByteArrayLiteral("GET / HTTP/1.1\r\nHost: x\r\n\r\n")},
        {"oversized", header(0xFFFFFFFFu) + QByteArray(64, 'a')},
        {"just over the limit", header(SingleInstance::maximumMessageSize + 1)},
        {"unterminated argument", header(3) + QByteArrayLiteral("abc")},
        {"invalid UTF-8", header(3) + QByteArrayLiteral("\xff\xfe\0")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QLocalSocket client;
        client.connectToServer(SingleInstance::socketPath(QStringLiteral("Vantiqa")));
        ASSERT_TRUE(pumpEventsUntil([&] { return client.state() == QLocalSocket::ConnectedState; }));
        client.write(c.bytes);
        client.flush();
        EXPECT_TRUE(pumpEventsUntil([&] { return client.state() == QLocalSocket::UnconnectedState; }))
            << "the first instance hangs up";
        EXPECT_EQ(client.readAll(), QByteArray()) << "and confirms nothing";
    }
    EXPECT_EQ(messages, 0);
    EXPECT_TRUE(forwardFromAnotherThread(QStringLiteral("Vantiqa"), {QStringLiteral("drelvo://still-serving")}));
    EXPECT_EQ(messages, 1);
}
