#pragma once

#include "AdbHelper.h"
#include "StubAdb.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

// A stand-in adb with one phone behind it, whose storage is a local folder: "/storage/..." on the phone
// is <dir>/phone/storage/... here. It answers "devices", the properties and storage figures a connection
// asks for, an empty media store, and runs every other shell command line in this machine's shell with
// the phone's paths turned into local ones (stat, mv, rm, ls...), and back in what they print; a command
// of that shell can be replaced by a script (replaceCommand). A push writes the file as it goes, in
// chunks, as adb does: cut off, the part written stays where it was written.
//
// Cutting the cable: cut(name, bytes) unplugs the phone once a push to a path holding name has written
// that many bytes (the push fails as adb's does); unplug() and plug() do it by hand. While unplugged, the
// phone is not listed and every command for it fails. Each call's arguments are logged (calls()).
class FakeAdbPhone
{
public:
    static constexpr const char *kSerial = "FAKE0001";

    FakeAdbPhone()
    {
        m_path = m_dir.filePath(QStringLiteral("adb"));
        write(QStringLiteral("adb"), script());
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir().mkpath(storage(QStringLiteral("/storage/emulated/0")));
        AdbHelper::setAdbPath(m_path);
    }
    ~FakeAdbPhone() { AdbHelper::setAdbPath({}); }
    FakeAdbPhone(const FakeAdbPhone &) = delete;
    FakeAdbPhone &operator=(const FakeAdbPhone &) = delete;

    // The program itself: a POSIX shell script that keeps its state in the folder it lies in.
    static QByteArray script()
    {
        return QByteArrayLiteral(R"SH(#!/bin/sh
dir="$(cd "$(dirname "$0")" && pwd)"
phone="$dir/phone"
serial=FAKE0001
{ echo "--"; for a in "$@"; do printf '%s\n' "$a"; done; } >> "$dir/argv.log"
unplugged() { [ -e "$dir/unplugged" ]; }
gone() { echo "adb: error: failed to copy: no devices/emulators found" >&2; exit 1; }
case "$1" in
start-server|kill-server) exit 0 ;;
devices)
    echo "List of devices attached"
    unplugged || printf '%s\tdevice usb:1-1 product:fake model:Fake_Phone device:fake\n' "$serial"
    exit 0 ;;
esac
[ "$1" = "-s" ] && shift 2
unplugged && gone
case "$1" in
push)
    dest="$phone$3"
    mkdir -p "$(dirname "$dest")"
    : > "$dest"
    size=$(stat -c %s "$2")
    chunk=65536
    [ -f "$dir/chunk" ] && chunk=$(cat "$dir/chunk")
    n=0
    while [ $((n * chunk)) -lt "$size" ]; do
        unplugged && gone
        dd if="$2" of="$dest" bs="$chunk" skip="$n" seek="$n" count=1 conv=notrunc 2>/dev/null
        n=$((n + 1))
        if [ -f "$dir/cut" ]; then
            read -r name bytes < "$dir/cut"
            case "$3" in *"$name"*)
                if [ $((n * chunk)) -ge "$bytes" ] && [ $((n * chunk)) -lt "$size" ]; then
                    rm -f "$dir/cut"
                    touch "$dir/unplugged"
                    gone
                fi ;;
            esac
        fi
        [ -f "$dir/pace" ] && sleep "$(cat "$dir/pace")"
    done
    echo "$3: 1 file pushed."
    exit 0 ;;
shell)
    shift
    case "$1" in
    getprop)
        case "$2" in
        ro.product.model) echo "Fake Phone" ;;
        ro.build.version.release) echo "13" ;;
        ro.product.brand) echo "fake" ;;
        esac
        exit 0 ;;
    content|am) exit 0 ;;
    df)
        echo "Filesystem 1K-blocks Used Available Use% Mounted on"
        echo "/dev/fuse 64000000 1000000 63000000 2% /storage/emulated"
        exit 0 ;;
    esac
    line=$(printf '%s' "$*" | sed "s#/storage#$phone/storage#g")
    [ -d "$dir/bin" ] && PATH="$dir/bin:$PATH" && export PATH
    out=$(mktemp "$dir/out.XXXXXX")
    sh -c "$line" > "$out"
    rc=$?
    sed "s#$phone##g" "$out"
    rm -f "$out"
    exit $rc ;;
esac
exit 0
)SH");
    }

    QString dir() const { return m_dir.path(); }
    // The local path of a path on the phone.
    QString storage(const QString &devicePath) const { return m_dir.filePath(QStringLiteral("phone")) + devicePath; }

    void cut(const QString &name, qint64 bytes)
    {
        write(QStringLiteral("cut"), QStringLiteral("%1 %2\n").arg(name).arg(bytes).toUtf8());
    }
    void unplug() { write(QStringLiteral("unplugged"), {}); }
    void plug() { QFile::remove(m_dir.filePath(QStringLiteral("unplugged"))); }
    bool isPlugged() const { return !QFile::exists(m_dir.filePath(QStringLiteral("unplugged"))); }

    // Every file on the phone below devicePath, hidden ones included, as paths relative to it.
    QStringList filesBelow(const QString &devicePath) const
    {
        const QString root = storage(devicePath);
        QStringList files;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    // The argument lists of every call, in order.
    QList<QStringList> calls() const { return StubAdb::callsLoggedIn(m_dir.filePath(QStringLiteral("argv.log"))); }

    void write(const QString &name, const QByteArray &content) { StubAdb::writeFile(m_dir.filePath(name), content); }

    // The phone's shell runs this script for the command name (mv, say) in place of this machine's own.
    void replaceCommand(const QString &name, const QByteArray &script)
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("bin")));
        const QString path = m_dir.filePath(QStringLiteral("bin/") + name);
        StubAdb::writeFile(path, script);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
