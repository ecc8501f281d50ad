#include "GaCollectSender.h"

#include "IM_Logger.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>

#include <deque>

class GaCollectSender::Worker : public QObject
{
public:
    Worker(int maxConcurrent, std::chrono::milliseconds timeout)
        : m_maxConcurrent(maxConcurrent)
        , m_timeout(timeout)
    {
    }

    // Sender's thread only, from here on.
    void enqueue(const QUrl &url, const QByteArray &body, std::function<void()> done)
    {
        m_waiting.push_back({url, body, std::move(done)});
        startWaiting();
    }

    // Ends every post still waiting or in flight; their `done` runs before this returns.
    void stop()
    {
        m_stopping = true;
        for (auto &post : std::exchange(m_waiting, {}))
            post.done();
        const auto replies = findChildren<QNetworkReply *>();
        for (QNetworkReply *reply : replies)
            reply->abort(); // emits finished at once
        delete m_network;
        m_network = nullptr;
    }

private:
    struct Post
    {
        QUrl url;
        QByteArray body;
        std::function<void()> done;
    };

    void startWaiting()
    {
        while (!m_stopping && m_running < m_maxConcurrent && !m_waiting.empty()) {
            Post post = std::move(m_waiting.front());
            m_waiting.pop_front();
            if (!m_network)
                m_network = new QNetworkAccessManager(this);
            QNetworkRequest request(post.url);
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain; charset=utf-8"));
            request.setTransferTimeout(int(m_timeout.count()));
            QNetworkReply *reply = m_network->post(request, post.body);
            reply->setParent(this); // so that stop() finds it whatever happens to the manager
            ++m_running;
            QObject::connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(post.done)] {
                reply->deleteLater();
                // The answer itself is never looked at; only a post that got none is worth a line.
                if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                    IM_Logger::info(QStringLiteral("sendDataToGoogleAnalytics: Failed --参数错误"));
                --m_running;
                done();
                startWaiting();
            });
        }
    }

    const int m_maxConcurrent;
    const std::chrono::milliseconds m_timeout;
    std::deque<Post> m_waiting;
    int m_running = 0;
    bool m_stopping = false;
    QNetworkAccessManager *m_network = nullptr; // child
};

GaCollectSender::GaCollectSender(int maxConcurrent, std::chrono::milliseconds requestTimeout)
    : m_worker(std::make_unique<Worker>(maxConcurrent, requestTimeout))
{
    m_thread.setObjectName(QStringLiteral("GaCollectSender"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

GaCollectSender::~GaCollectSender()
{
    QMetaObject::invokeMethod(
        m_worker.get(), [worker = m_worker.get()] { worker->stop(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    // Replies aborted above may still wait for their deferred deletion: they are children of the
    // worker and go with it.
}

void GaCollectSender::post(const QUrl &url, const QByteArray &body, std::function<void()> done)
{
    QMetaObject::invokeMethod(m_worker.get(), [worker = m_worker.get(), url, body, done = std::move(done)]() mutable {
        worker->enqueue(url, body, std::move(done));
    });
}
