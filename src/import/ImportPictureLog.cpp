/*
 * Stands between the thumbnail requests of one import and the list that shows the files: answers
 * pass through to the receiver while the empty ones are counted. The owner gets a log from
 * keptIn(), calls noteAsked() for each request and close() after the last one. From then on, the
 * answer that brings m_answered up to m_asked writes the summary. m_done keeps that line from
 * being written twice, by later calls or by the destructor.
 */
#include "ImportPictureLog.h"

#include "IM_Logger.h"

ImportPictureLog::ImportPictureLog(ThumbnailTarget &receiver, const QString &label)
    : m_receiver(receiver)
    , m_label(label)
{
}

ImportPictureLog::~ImportPictureLog()
{
    // Answers still out are not waited for: what is known is said.
    if (!m_done && m_missing > 0)
        IM_Logger::info(line(m_label, m_missing, m_asked, m_named));
}

std::shared_ptr<ImportPictureLog> ImportPictureLog::keptIn(std::vector<std::shared_ptr<ImportPictureLog>> &kept,
                                                           ThumbnailTarget &receiver, const QString &label)
{
    // Logs with answers outstanding stay, since they still have to count and forward them.
    std::erase_if(kept, [](const std::shared_ptr<ImportPictureLog> &log) { return log->isDone(); });
    kept.push_back(std::make_shared<ImportPictureLog>(receiver, label));
    return kept.back();
}

void ImportPictureLog::close()
{
    m_closed = true;
    finishWhenAnswered();
}

void ImportPictureLog::onGetThumbnail(const QImage &image, const QString &mediaPath, const QSize &picSize)
{
    if (image.isNull()) {
        ++m_missing;
        if (m_named.size() < kNamedFiles)
            m_named << mediaPath;
    }
    m_receiver.onGetThumbnail(image, mediaPath, picSize);
}

void ImportPictureLog::onThumbnailEnd(const QString &mediaPath, double thumbnailTime, int programID)
{
    ++m_answered;
    m_receiver.onThumbnailEnd(mediaPath, thumbnailTime, programID);
    finishWhenAnswered();
}

void ImportPictureLog::finishWhenAnswered()
{
    // Without the m_closed test, an early answer could end the log between two requests: 1 asked,
    // 1 answered, more to come.
    if (m_done || !m_closed || m_answered < m_asked)
        return;
    m_done = true;
    if (m_missing > 0)
        IM_Logger::info(line(m_label, m_missing, m_asked, m_named));
}

QString ImportPictureLog::line(const QString &label, int missing, int asked, const QStringList &named)
{
    // One pass over the pattern: a file name with "%1" in it stays as it is.
    QString text = QStringLiteral("%1: no picture for %2 of %3 file(s) of an import: %4")
                       .arg(label, QString::number(missing), QString::number(asked), named.join(QStringLiteral(", ")));
    // With 7 missing and 5 named, the line ends in " and 2 more".
    if (missing > named.size())
        text += QStringLiteral(" and %1 more").arg(missing - named.size());
    return text;
}
