#pragma once

#include "ThumbnailTarget.h"

#include <QStringList>

#include <memory>
#include <vector>

// The pictures asked for the files of one import. Each answer is passed on to the list that shows the
// files; the files that gave no picture (audio without a cover, files no frame could be read from) are
// not logged one by one, which for a folder of thousands would push everything else out of the log,
// but in one line for the import: how many of the files asked for, and the first few of them. The line
// is written once every picture asked for has answered after close(), or when the log goes away before
// (the list closes with answers still out).
//
// Main thread only, as the thumbnail center's answers. The receiver must outlive the log.
class ImportPictureLog : public ThumbnailTarget
{
public:
    // label: who asks, the start of the line ("ConvertingViewCtrl").
    ImportPictureLog(ThumbnailTarget &receiver, const QString &label);
    ~ImportPictureLog() override;
    ImportPictureLog(const ImportPictureLog &) = delete;
    ImportPictureLog &operator=(const ImportPictureLog &) = delete;

    // A new log for an import, kept in `kept` (by the receiver, so that it outlives them) with the logs of
    // earlier imports that still wait for answers; those done are dropped.
    static std::shared_ptr<ImportPictureLog> keptIn(std::vector<std::shared_ptr<ImportPictureLog>> &kept,
                                                    ThumbnailTarget &receiver, const QString &label);

    // One more picture is asked for with this log as its target.
    void noteAsked() { ++m_asked; }
    // No more pictures will be asked for: the line is written once the last answer is in.
    void close();
    // The line is written (or there was nothing to say).
    bool isDone() const { return m_done; }

    bool reportsMissingPictures() const override { return true; }
    void onGetThumbnail(const QImage &image, const QString &mediaPath, const QSize &picSize) override;
    void onThumbnailEnd(const QString &mediaPath, double thumbnailTime, int programID) override;

    // How many files the line names.
    static constexpr int kNamedFiles = 5;
    // The line: "<label>: no picture for <missing> of <asked> file(s) of an import: <names>[ and <n> more]".
    static QString line(const QString &label, int missing, int asked, const QStringList &named);

private:
    void finishWhenAnswered();

    ThumbnailTarget &m_receiver;
    QString m_label;
    int m_asked = 0;
    int m_answered = 0;
    int m_missing = 0;
    QStringList m_named;
    bool m_closed = false;
    bool m_done = false;
};
