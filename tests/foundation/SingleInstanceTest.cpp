#include "SingleInstance.h"

#include "NameHold.h"
#include "NoFollow.h"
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

#include <algorithm>
#include <atomic>
#include <cstring>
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

// A socket bound at path that nobody listens on (what a killed instance leaves behind, or one of a
// start that has not begun to listen yet); -1 when it cannot be made.
int boundSocket(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    if (fd < 0)
        return -1;
    std::memcpy(address.sun_path, native.constData(), std::min(size_t(native.size()), sizeof(address.sun_path) - 1));
    if (size_t(native.size()) >= sizeof(address.sun_path)
        || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray header(quint32 length)
{
    char bytes[4];
    qToBigEndian(length, bytes);
    return QByteArrayLiteral("VQSI") + QByteArray(bytes, 4);
}

// Starts twice under the key args names: 1 when the first start listens and the second finds it.
const Unprivileged::Body kStartTwice("SingleInstance.startTwice",
                                     [](const Unprivileged::Arguments &args, std::string &out) {
                                         const QString key = QString::fromStdString(args.at(0));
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
                                     });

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
    const int fd = boundSocket(path);
    ASSERT_GE(fd, 0);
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
// it is not the start's to delete. It is set aside (a folder too, with what it holds: left there, it
// would keep every later start from finding this one), the start listens in its place, a later start
// hands over to it, and nothing is made where a link points.
TEST(SingleInstance, WhateverElseIsInPlaceOfTheSocketIsSetAsideNotRemoved)
{
    const QString path = SingleInstance::socketPath(QStringLiteral("Vantiqa"));
    for (const Thing thing : kEveryThing) {
        SCOPED_TRACE(describe(thing));
        ASSERT_TRUE(makeThing(path, thing));
        if (thing == Thing::Folder) {
            ASSERT_TRUE(makeThing(path + QStringLiteral("/kept"), Thing::Unreadable));
        }
        {
            SingleInstance first(QStringLiteral("Vantiqa"));
            EXPECT_TRUE(first.tryListen());
            EXPECT_TRUE(first.isListening());
            QStringList received;
            QObject::connect(&first, &SingleInstance::argumentsReceived, &first,
                             [&](const QStringList &arguments) { received = arguments; });
            SingleInstance later(QStringLiteral("Vantiqa"));
            EXPECT_FALSE(later.tryListen());
            EXPECT_TRUE(forwardFromAnotherThread(QStringLiteral("Vantiqa"), {QStringLiteral("drelvo://later")}));
            EXPECT_EQ(received, QStringList {QStringLiteral("drelvo://later")});
        }
        // Anything is out of place under the socket's name, readable or not, a folder too.
        const QStringList aside = setAsideBeside(path, QStringLiteral("not-a-file"));
        ASSERT_EQ(aside.size(), 1) << setAsideBeside(path).join(u' ').toStdString();
        EXPECT_TRUE(setAsideBeside(path, QStringLiteral("no-permission")).isEmpty());
        if (thing == Thing::Folder) {
            EXPECT_TRUE(QFileInfo::exists(QFileInfo(path).dir().filePath(aside.first() + QStringLiteral("/kept"))));
        }
        EXPECT_TRUE(noLinkTargetTouched(path));
        for (const QString &left : setAsideBeside(path))
            NoFollow::remove(QFile::encodeName(QFileInfo(path).dir().filePath(left)).toStdString());
        NoFollow::remove(QFile::encodeName(path).toStdString());
    }
}

// A running instance takes what a later start hands over only while it can act on it: not while it is
// still starting, nor once it is on its way out. It then hangs up without confirming, and the later start
// tries again; when the running one has gone meanwhile, the later start takes its place and opens its own
// window; it never ends as if its arguments had been taken. Each case: how the running one answers, and
// whether it goes away once it has refused a few times.
TEST(SingleInstance, ALaterStartIsTakenOnlyByAnInstanceThatCanActOnIt)
{
    using Start = SingleInstance::Start;
    const struct
    {
        const char *what;
        int refusals; // before it is ready (-1: never)
        bool leaves; // stops listening once it has refused that often
        int boundMs;
        Start expected;
        int received;
    } cases[] = {
        {"ready at once", 0, false, 30000, Start::HandedOver, 1},
        {"still starting", 3, false, 30000, Start::HandedOver, 1},
        {"on its way out", 2, true, 30000, Start::First, 0},
        {"never ready", -1, false, 1000, Start::Unreachable, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SingleInstance first(QStringLiteral("Vantiqa"));
        ASSERT_TRUE(first.tryListen());
        int asked = 0;
        first.setReady([&] { return c.refusals >= 0 && asked++ >= c.refusals; });
        int received = 0;
        QObject::connect(&first, &SingleInstance::argumentsReceived, &first, [&](const QStringList &) { ++received; });

        std::atomic<bool> done {false};
        Start start = Start::Unreachable;
        bool listening = false;
        QString why;
        std::thread later([&] {
            SingleInstance instance(QStringLiteral("Vantiqa"));
            start = instance.handOverOrListen({QStringLiteral("drelvo://later")}, c.boundMs, &why);
            listening = instance.isListening();
            done = true;
        });
        const bool finished = pumpEventsUntil(
            [&] {
                if (c.leaves && asked >= c.refusals && first.isListening())
                    first.stopListening();
                return done.load();
            },
            60000);
        later.join();
        ASSERT_TRUE(finished);
        EXPECT_EQ(start, c.expected);
        EXPECT_EQ(received, c.received);
        EXPECT_EQ(listening, c.expected == Start::First);
        if (c.expected == Start::Unreachable) {
            EXPECT_EQ(why, QStringLiteral("Vantiqa is already running but does not take what is handed to it."));
        }
    }
}

// A socket nobody answers on is taken over only when no live instance holds the name: one that holds it
// may be between taking its hold and listening, and taking its socket from it would leave it unreachable
// (two starts at once, each finding the other's fresh socket to be one a crash left).
TEST(SingleInstance, TheSocketOfALiveInstanceIsNeverTakenForOneACrashLeft)
{
    const QString path = SingleInstance::socketPath(QStringLiteral("Vantiqa"));
    const QByteArray native = QFile::encodeName(path);
    const int fd = boundSocket(path);
    ASSERT_GE(fd, 0);
    struct stat before
    {
    };
    ASSERT_EQ(::lstat(native.constData(), &before), 0);
    {
        // The other start's hold, taken before it listens.
        const NameHold other = NameHold::onFile(path + QStringLiteral(".running"), NameHold::Kind::Exclusive, false);
        ASSERT_TRUE(other);
        SingleInstance start(QStringLiteral("Vantiqa"));
        EXPECT_FALSE(start.tryListen());
        EXPECT_FALSE(start.isListening());
        struct stat after
        {
        };
        ASSERT_EQ(::lstat(native.constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the other's socket is left in place";
    }
    ::close(fd);
    // Once the other has gone, the socket is one left behind.
    SingleInstance start(QStringLiteral("Vantiqa"));
    EXPECT_TRUE(start.tryListen());
    EXPECT_TRUE(start.isListening());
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
        const Unprivileged::Result run = Unprivileged::run(kStartTwice, {key.toStdString()}, 30);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_TRUE(setAsideAsExpected(lock, thing)) << setAsideBeside(lock).join(u' ').toStdString();
        EXPECT_TRUE(noLinkTargetTouched(lock));
        // Ready for the next kind: what the case left goes (a link itself, never what it names).
        NoFollow::empty(QFile::encodeName(runtime).toStdString());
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
