#pragma once

#include <QFile>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>

class QTemporaryFile;

// A read-only, sequential file made of pieces of local files, read one after the other: a large file
// with a small part replaced is read as its own bytes around the replacement, without a whole copy.
// It can own the scratch file that holds a replacement (removed with it).
class SplicedFile : public QIODevice
{
public:
    struct Piece
    {
        QString path;
        qint64 offset = 0;
        qint64 length = 0;
    };

    explicit SplicedFile(QList<Piece> pieces, std::unique_ptr<QTemporaryFile> scratch = nullptr);
    ~SplicedFile() override;

    bool isSequential() const override { return true; }
    // The whole length, whatever has been read.
    qint64 size() const override { return m_size; }
    qint64 bytesAvailable() const override;
    const QList<Piece> &pieces() const { return m_pieces; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QList<Piece> m_pieces;
    std::unique_ptr<QTemporaryFile> m_scratch;
    qint64 m_size = 0;
    qint64 m_read = 0;
    qsizetype m_current = 0; // the piece being read
    qint64 m_inPiece = 0; // bytes of it read
    QFile m_file;
};
