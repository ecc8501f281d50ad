/*
 * Fetches pictures from web addresses, checks them and stores them in a folder of this process. A
 * request passes from the queue through startNext and start to the reply's finished handler, then
 * to finish, which tests and saves the bytes and tells the delegate; the handler calls startNext
 * again to fill the slot it freed. m_running is what holds the queue back. The queue does not
 * consult the stored paths, so a caller that wants to reuse a picture asks
 * getImageSavePathByDownloadPath first.
 */
#include "MTImageDownloaderCenter.h"

#include "AppPaths.h"
#include "IM_Logger.h"
#include "MTImageDownloaderDelegate.h"
#include "MainThread.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>

namespace {

// Returns the slot itself by reference, so that shareInstance can fill it and installForTesting
// can replace it.
std::unique_ptr<MTImageDownloaderCenter> &sharedDownloaderCenter()
{
    static std::unique_ptr<MTImageDownloaderCenter> center;
    return center;
}

// The picture format of the bytes ("png", "jpeg"...), empty when they are not a picture Qt reads.
QByteArray pictureFormat(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // With no format or file name given, the reader judges by the bytes alone.
    if (!reader.canRead())
        return {};
    const QByteArray format = reader.format();
    return format == "jpg" ? QByteArray("jpeg") : format;
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

// Zero or a negative maxConcurrent means one download per processor. The limit stays at 1 or more,
// because with 0 startNext would start nothing.
MTImageDownloaderCenter::MTImageDownloaderCenter(int maxConcurrent, QObject *parent)
    : QObject(parent)
    , m_maxConcurrent(maxConcurrent > 0 ? maxConcurrent : qMax(1, QThread::idealThreadCount()))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
}

MTImageDownloaderCenter::~MTImageDownloaderCenter()
{
    // Replies aborted by the network manager's end report no more and start nothing new.
    m_closing = true;
    // The queue is emptied and the manager destroyed here, while the members that the finished
    // handlers read still exist.
    m_pending.clear();
    m_network.reset();
}

MTImageDownloaderCenter &MTImageDownloaderCenter::shareInstance()
{
    std::unique_ptr<MTImageDownloaderCenter> &center = sharedDownloaderCenter();
    if (!center)
        center = std::make_unique<MTImageDownloaderCenter>();
    return *center;
}

// Destroys the center held before, so references from shareInstance end here. After a null center,
// the next shareInstance makes a new one.
void MTImageDownloaderCenter::installForTesting(std::unique_ptr<MTImageDownloaderCenter> center)
{
    sharedDownloaderCenter() = std::move(center);
}

bool MTImageDownloaderCenter::isLocalFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString MTImageDownloaderCenter::folderPath() const
{
    return AppPaths::temporaryFolder()
        + QStringLiteral("/ThumbnailConsole/Process%1").arg(QCoreApplication::applicationPid());
}

QString MTImageDownloaderCenter::getTempImagePath()
{
    const QString folder = folderPath();
    return AppPaths::ensurePrivateFolder(folder) ? folder : QString();
}

bool MTImageDownloaderCenter::isTemporaryImage(const QString &path) const
{
    if (path.isEmpty())
        return false;
    // The closing slash keeps a sibling out: without it, a path in Process123 would pass as being
    // inside Process12.
    const QString folder = QFileInfo(folderPath()).absoluteFilePath() + QLatin1Char('/');
    return QFileInfo(path).absoluteFilePath().startsWith(folder);
}

QString MTImageDownloaderCenter::saveThumbnailToFile(const QByteArray &data, const QString &name)
{
    const QString folder = getTempImagePath();
    if (data.isNull() || folder.isEmpty())
        return {};
    // Only the last path component is kept, so a name such as "a/b.png" becomes "b.png" and cannot
    // lead out of the folder.
    const QString safeName = QFileInfo(name).fileName();
    // Each attempt draws a new number from 0 to 9998. The bound ends the loop when opening fails
    // for a reason other than a taken name.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString path = QStringLiteral("%1/%2-%3-%4")
                                 .arg(folder)
                                 .arg(QDateTime::currentSecsSinceEpoch())
                                 .arg(QRandomGenerator::global()->bounded(9999))
                                 .arg(safeName);
        QFile file(path);
        // NewOnly: a name that exists is never written over.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        if (file.write(data) != data.size()) {
            file.remove();
            return {};
        }
        return path;
    }
    return {};
}

// Only picks a name that is free now; creating the file is left to the caller. The raised
// m_recvCount goes into the name, so successive calls end differently.
QString MTImageDownloaderCenter::generateImageSavePath()
{
    ++m_sendCount;
    ++m_recvCount;
    const QString folder = getTempImagePath();
    if (folder.isEmpty())
        return {};
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString path = QStringLiteral("%1/%2-%3-%4.png")
                                 .arg(folder)
                                 .arg(QDateTime::currentSecsSinceEpoch())
                                 .arg(QRandomGenerator::global()->bounded(9999))
                                 .arg(m_recvCount);
        if (!QFileInfo::exists(path))
            return path;
    }
    return {};
}

QString MTImageDownloaderCenter::getImageSavePathByDownloadPath(const QString &address) const
{
    return m_imageLocalDictionnary.value(address);
}

void MTImageDownloaderCenter::addToImageDownloadQueue(const QString &address, MTImageDownloaderDelegate *delegate,
                                                      QObject *guard)
{
    if (address.trimmed().isEmpty())
        return;
    const Request request {address, delegate, QPointer<QObject>(guard)};
    if (!isWebAddress(QUrl(address, QUrl::StrictMode))) {
        // Fails without entering the queue, so no download slot is taken and startNext is not
        // needed.
        dispatchOnMainThread([this, request] { finish(request, {}, false); });
        return;
    }
    m_pending.append(request);
    startNext();
}

// Removes the waiting requests of every delegate for this exact address, without a report. A
// running download goes on.
void MTImageDownloaderCenter::cancelImageDownloadPath(const QString &address)
{
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [&address](const Request &request) { return request.address == address; }),
                    m_pending.end());
}

void MTImageDownloaderCenter::startNext()
{
    while (m_running < m_maxConcurrent && !m_pending.isEmpty())
        start(m_pending.takeFirst());
}

void MTImageDownloaderCenter::start(const Request &request)
{
    // Counted before the delegate is called: if the delegate queues another address from the
    // callback, startNext must already see this slot as taken.
    ++m_running;
    ++m_sendCount;
    if (request.guard && request.delegate)
        request.delegate->imageDownloaderDidStartDownloadImage(request.address);
    IM_Logger::debug(QStringLiteral("send imageDownloadCount:%1--%2").arg(m_sendCount).arg(request.address));
    QNetworkRequest networkRequest {QUrl(request.address)};
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    networkRequest.setTransferTimeout(kTimeoutMs);
    QNetworkReply *reply = m_network->get(networkRequest);
    auto tooLarge = std::make_shared<bool>(false);
    // The total is -1 while the server has not told the size, so the bytes received are checked
    // too. The flag is set before abort, since abort itself leads to the finished handler, which
    // reads it.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
        if (received > kMaxImageBytes || total > kMaxImageBytes) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, request, tooLarge] {
        reply->deleteLater();
        if (m_closing)
            return;
        --m_running;
        ++m_recvCount;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Reading one byte beyond the limit lets the size test below tell a body of exactly
        // 10485760 bytes, which is accepted, from a longer one.
        const QByteArray data
            = reply->error() == QNetworkReply::NoError ? reply->read(kMaxImageBytes + 1) : QByteArray();
        const bool ok = !*tooLarge && status == 200 && !data.isEmpty() && data.size() <= kMaxImageBytes;
        if (!ok)
            IM_Logger::debug(
                QStringLiteral("recv Failed imageDownloadCount:%1--%2").arg(m_recvCount).arg(request.address));
        finish(request, data, ok);
        startNext();
    });
}

void MTImageDownloaderCenter::finish(const Request &request, const QByteArray &data, bool ok)
{
    QByteArray format;
    if (ok) {
        format = pictureFormat(data);
        if (format.isEmpty()) {
            IM_Logger::debug(QStringLiteral("The artwork at %1 is not a picture").arg(request.address));
            ok = false;
        }
    }
    // Saved before the delegate hears of it, so the delegate can already look up the path. If
    // saving fails, success is still reported with the bytes, but no new path is remembered.
    if (ok) {
        const QString path
            = saveThumbnailToFile(data, QStringLiteral("%1.%2").arg(m_recvCount).arg(QString::fromLatin1(format)));
        if (!path.isEmpty())
            m_imageLocalDictionnary.insert(request.address, path);
    }
    // The raw delegate pointer is used only while its guard object lives. The picture has been
    // stored by now even if nobody is left to tell.
    if (!request.guard || !request.delegate)
        return;
    if (ok)
        request.delegate->imageDownloaderDidSuccessDownloadImageData(data, request.address);
    else
        request.delegate->imageDownloaderDidFailedDownloadImage(request.address);
}
