/*
 * Writes a shell script that plays the downloader and reads back the files it leaves. The script
 * and this class share one folder and talk only through files in it: the script appends to the
 * logs and stores process ids, and a file made here lets waiting downloads end. The constructor
 * must put the script in place before its path is run.
 */
#include "FakeYtDlp.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// Once prev is "--" it stays so, and the last argument after it becomes the url. The name is what
// follows the last slash, with other characters than letters and digits turned into "_":
// ".../helper-a" gives "helper_a", the name pid() needs. A version query exits before anything is
// logged.
const char *const kScript = R"SH(#!/bin/sh
dir="@DIR@"
if [ "$1" = "--version" ]; then echo "@VERSION@"; exit 0; fi
mode=download; out=.; prev=; url=
for a in "$@"; do
  if [ "$prev" = "--" ]; then url="$a"; fi
  if [ "$a" = "--dump-single-json" ]; then mode=analyse; fi
  if [ "$prev" = "-P" ]; then out="$a"; fi
  if [ "$a" = "--" ]; then prev="--"; else if [ "$prev" != "--" ]; then prev="$a"; fi; fi
done
echo "$mode $url" >> "$dir/runs.log"
echo "$*" >> "$dir/args.log"
case "$url" in *bad*) echo "ERROR: [generic] Unsupported URL: $url" >&2; exit 1;; esac
if [ "$mode" = analyse ]; then
  case "$url" in
    *playlist*) echo '{"_type": "playlist", "title": "My List", "entries": [{"url": "'"$url"'/one", "title": "One"}, {"url": "'"$url"'/two", "title": "Two"}]}';;
    *) echo '{"title": "Analysed", "duration": 600, "formats": [{"height": 1080, "ext": "mp4", "filesize": 3000000000}, {"height": 360, "ext": "webm"}], "subtitles": {"en": [], "fr": []}}';;
  esac
  exit 0
fi
name=$(echo "$url" | sed 's#.*/##; s#[^A-Za-z0-9]#_#g')
echo '{"title": "'"$name"'", "duration": 2, "height": 240, "filesize": 3000}'
echo "VQP 1000 3000 NA 1000.5 downloading"
echo "VQP 2000 3000 NA 1000.5 downloading"
case "$url" in *helper*) echo $$ > "$dir/$name.pid"; sleep 300 & echo $! > "$dir/$name.helper"; wait; exit 1;; esac
case "$url" in *dlfail*) echo "ERROR: unable to download video data: HTTP Error 404: Not Found" >&2; exit 1;; esac
case "$url" in *slow*) while [ ! -e "$dir/release" ]; do sleep 0.05; done;; esac
head -c 3000 /dev/zero > "$out/$name.mp4"
echo "VQP 3000 3000 NA 1000.5 finished"
echo "VQF $out/$name.mp4"
exit 0
)SH";

} // namespace

FakeYtDlp::FakeYtDlp(const QString &folder)
    : m_folder(folder)
    , m_program(QDir(folder).filePath(QStringLiteral("yt-dlp")))
{
    QDir().mkpath(folder);
    replaceWithVersion(QStringLiteral("2099.01.01-fake"));
}

void FakeYtDlp::replaceWithVersion(const QString &version) const
{
    // Written beside and renamed over, as a package manager does.
    const QString next = m_program + QStringLiteral(".new");
    QFile file(next);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray(kScript).replace("@DIR@", m_folder.toUtf8()).replace("@VERSION@", version.toUtf8()));
        file.close();
    }
    // Set before the rename, so the program's name never leads to a file that cannot be run.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    std::rename(QFile::encodeName(next).constData(), QFile::encodeName(m_program).constData());
}

QStringList FakeYtDlp::log() const
{
    QFile file(QDir(m_folder).filePath(QStringLiteral("runs.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

qint64 FakeYtDlp::pid(const QString &name, bool helper) const
{
    QFile file(QDir(m_folder).filePath(name + (helper ? QStringLiteral(".helper") : QStringLiteral(".pid"))));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The shell creates the file before echo fills it; an empty read converts to 0, the same
    // answer as no file.
    return file.readAll().trimmed().toLongLong();
}

void FakeYtDlp::release() const
{
    QFile file(QDir(m_folder).filePath(QStringLiteral("release")));
    // Only the file's existence counts. It stays, so later "slow" downloads do not wait until it
    // is removed.
    file.open(QIODevice::WriteOnly);
}
