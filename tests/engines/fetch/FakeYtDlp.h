#pragma once

#include <QString>
#include <QStringList>

// A stand-in for the yt-dlp program, written by the test into a folder as a shell script. It answers
// like the real program from the address it is given:
//   "...playlist..."  analysis prints a playlist of two entries (<page>/one, <page>/two);
//   "...bad..."       analysis and download fail with "ERROR: Unsupported URL";
//   "...dlfail..."    the download prints the page's information and fails with an HTTP error;
//   "...slow..."      the download waits until release() before it ends;
//   "...helper..."    the download starts a helper program (as ffmpeg when it merges) and waits for it;
//                     the program's and the helper's process ids are kept for pid();
//   anything else     prints the information, progress lines, writes "<title>.mp4" and ends.
// --version answers "2099.01.01-fake" until replaceWithVersion(). Every run appends "<mode> <url>"
// to a log (mode "analyse" or "download").
class FakeYtDlp
{
public:
    explicit FakeYtDlp(const QString &folder);

    QString program() const { return m_program; }
    // Puts a program that answers --version with version in place of this one.
    void replaceWithVersion(const QString &version) const;
    QStringList log() const;
    void release() const;
    // The process id of the program (or of its helper) that runs the download of <page>/<name>;
    // 0 until it has started.
    qint64 pid(const QString &name, bool helper = false) const;

private:
    QString m_folder;
    QString m_program;
};
