#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

// Pictures are opened through here, never by a name handed to QImage, QPixmap or QImageReader: those
// open the name as it is, so a FIFO there holds the opener (the main thread, drawing a row) for good
// and a link to /dev/zero is read without end.
//
// A picture is read whole within kMaxBytes and decoded from memory. One of the app's own files (a site
// icon, a thumbnail of its caches) is read through OwnFile: what is not a regular file there is set
// aside and the caller shows its placeholder. A file the person chose is only refused when it is not a
// regular file: it is theirs, so it is left where it is.
namespace OwnImage {

// Larger than any picture a row, a cover or a thumbnail cache holds.
inline constexpr qint64 kMaxBytes = 64 * 1024 * 1024;

// A photo the person hands to a tool to convert may be larger than that (an uncompressed bitmap or
// TIFF from a camera). Qt decodes no picture beyond its allocation limit (QImageReader::allocationLimit,
// 128 MB with Qt 6.4), and an uncompressed file is about as large as its picture: this leaves room for
// a Qt that allows twice as much.
inline constexpr qint64 kMaxPhotoBytes = 256 * 1024 * 1024;

// A QImageReader over a picture's bytes held in memory, for a caller that needs more than the picture
// (its format, stored size or transformation, or a decode at a size of its own). Made by openChosen(),
// it reads nothing from the file system.
class PictureReader
{
public:
    // format as QImageReader takes it: empty to tell the format from the bytes.
    explicit PictureReader(const QByteArray &bytes, const QByteArray &format = QByteArray());
    PictureReader(const PictureReader &) = delete;
    PictureReader &operator=(const PictureReader &) = delete;

    QImageReader &reader() { return m_reader; }

private:
    QBuffer m_buffer;
    QImageReader m_reader;
};

// Reads the picture reader holds at size (as it is when size is not valid). A two-colour picture is
// read whole and scaled in full colour: scaled as it is stored, it would come out in black and white
// dots whatever its two colours are.
QImage readAtSize(QImageReader &reader, QSize size);

// The picture in bytes (orientation applied), scaled down to fit box when a valid box is given and
// the picture is larger; null when it cannot be decoded.
QImage decode(const QByteArray &bytes, QSize box = QSize());

// The app's own picture at path; null when it is missing, not a regular file (set aside), larger than
// kMaxBytes or not a picture.
QImage read(const QString &path, QSize box = QSize());

// A picture the person chose at path; null when it is missing, not a regular file (left as it is),
// larger than kMaxBytes or not a picture (*error says which). Never waits for a FIFO or a device.
QImage readChosen(const QString &path, QSize box = QSize(), QString *error = nullptr);

// A picture the person chose at path, its bytes read as readChosenBytes() reads them (within limit,
// never waiting for a FIFO or a device), ready for a reader; null when they cannot be read (*error
// says why). Whether they hold a picture the reader tells.
std::unique_ptr<PictureReader> openChosen(const QString &path, const QByteArray &format = QByteArray(),
                                          qint64 limit = kMaxBytes, QString *error = nullptr);

// The bytes of a file the person chose, when it is a regular file of at most limit bytes (a link to
// one is followed); nullopt otherwise (*error says why), without waiting on what is not a regular file.
std::optional<QByteArray> readChosenBytes(const QString &path, qint64 limit = kMaxBytes, QString *error = nullptr);

// A picture at a path that a record, a tag or an item names (a stored download's thumbnail or site
// icon, a converted entry's picture, the picture chosen for a tag): the app made most of them in its
// own folders, but a record may come from another machine or an older version and name any file.
// Inside the app's own folders (AppPaths::isOwnPath) it is read as read() reads; anywhere else as
// readChosen() reads, so that nothing outside them is ever set aside.
QImage readOwnOrChosen(const QString &path, QSize box = QSize(), QString *error = nullptr);
std::optional<QByteArray> readOwnOrChosenBytes(const QString &path, qint64 limit = kMaxBytes, QString *error = nullptr);

// Whether such a named picture is there to be read, so that no new one need be made: inside the app's
// own folders as OwnFile::present() tells (what is no file is set aside); anywhere else, when it is a
// regular file (a link to one is followed) that may be read, left as it is either way.
bool presentOwnOrChosen(const QString &path);

// Puts the picture file at from (a thumbnail made elsewhere) under the app's own name to, and removes
// it from where it was. A picture already at to is replaced; anything else there is set aside first (a
// folder stays, and the move fails). The thumbnails' scratch folder may lie on another file system than
// the data folder: there the picture is copied, read within kMaxBytes (a FIFO in its place is never
// waited for), and written whole. True when to holds it.
bool moveInto(const QString &from, const QString &to);

} // namespace OwnImage
