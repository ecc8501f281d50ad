/*
 * Serves byte ranges of several files as one stream, with one file open at a time and m_current
 * and m_inPiece marking where the next readData goes on.
 */
#include "SplicedFile.h"

#include <QTemporaryFile>

SplicedFile::SplicedFile(QList<Piece> pieces, std::unique_ptr<QTemporaryFile> scratch)
    : m_pieces(std::move(pieces))
    , m_scratch(std::move(scratch))
{
    // The total rests on the stated lengths; whether the files hold that much shows only on
    // reading.
    for (const Piece &piece : m_pieces)
        m_size += piece.length;
}

SplicedFile::~SplicedFile() = default;

qint64 SplicedFile::bytesAvailable() const
{
    return m_size - m_read + QIODevice::bytesAvailable();
}

qint64 SplicedFile::readData(char *data, qint64 maxSize)
{
    qint64 done = 0;
    while (done < maxSize && m_current < m_pieces.size()) {
        const Piece &piece = m_pieces.at(m_current);
        // Tested before opening, so a piece of length 0 is passed over without touching its file.
        if (m_inPiece == piece.length) {
            m_file.close();
            ++m_current;
            m_inPiece = 0;
            continue;
        }
        if (!m_file.isOpen()) {
            m_file.setFileName(piece.path);
            if (!m_file.open(QIODevice::ReadOnly) || !m_file.seek(piece.offset)) {
                // Bytes already copied are delivered first; -1 is returned when this call has
                // none.
                setErrorString(m_file.errorString());
                return done > 0 ? done : -1;
            }
        }
        const qint64 n = m_file.read(data + done, std::min(maxSize - done, piece.length - m_inPiece));
        if (n <= 0) {
            // A piece shorter than it was said to be: the file changed under the reader.
            setErrorString(n < 0 ? m_file.errorString() : QStringLiteral("%1 ended early").arg(piece.path));
            return done > 0 ? done : -1;
        }
        m_inPiece += n;
        done += n;
        m_read += n;
    }
    return done;
}
