/*
 * Asks one address over HTTP and boils the outcome down to a single yes or no. Callbacks collect
 * in a queue, the first one starts the request, and settling stores the state before the queue is
 * run; callbacks that come later get the stored state through the event loop. No member is locked,
 * so calls belong on the object's own thread, whose event loop delivers the answers.
 */
#include "ServerSwitch.h"

#include "IM_Logger.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

ServerSwitch::ServerSwitch(const QString &riskStateAddress, std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , m_address(riskStateAddress)
    , m_timeout(timeout)
{
}

ServerSwitch::~ServerSwitch() = default;

QString ServerSwitch::answerText(int httpStatus, const QString &finalAddress)
{
    // The marker lacks the path isOn() looks for, so a status such as 204 or 404 reads as OFF.
    return httpStatus == 200 ? finalAddress : errorAnswer;
}

bool ServerSwitch::isOn(const QString &answer)
{
    return !answer.isEmpty() && answer.contains(QStringLiteral("/002/876/on.json"));
}

void ServerSwitch::requestState(std::function<void(bool on)> done)
{
    if (m_state) {
        // Answer later all the same, so that callers see one order of events either way.
        const bool on = *m_state;
        // Having this object as context drops the pending answer if the object is destroyed first.
        QTimer::singleShot(0, this, [done = std::move(done), on] { done(on); });
        return;
    }
    m_waiting.push_back(std::move(done));
    // A request is already under way; settle() will run this callback with the others.
    if (m_started)
        return;
    m_started = true;

    // StrictMode makes a malformed address invalid instead of letting Qt repair it.
    const QUrl url(m_address, QUrl::StrictMode);
    const bool usable = !m_address.isEmpty() && url.isValid()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && !url.host().isEmpty();
    if (!usable) {
        // No address (or none that can be asked): OFF without a request.
        QTimer::singleShot(0, this, [this] { settle(false); });
        return;
    }
    m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // Redirects are followed except from https to http, which Qt reports as an error and which
    // therefore ends as OFF.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    request.setTransferTimeout(int(m_timeout.count()));
    QNetworkReply *reply = m_network->get(request);
    // The transfer time-out restarts with every byte; this one bounds the whole question.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    // Aborting makes the reply emit finished() with an error, so a time-out ends in the same
    // handler below.
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(m_timeout);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A transfer can still fail after status 200 has arrived, for example at the deadline, so
        // an error replaces the status by 0.
        const QString answer = answerText(reply->error() == QNetworkReply::NoError ? status : 0,
                                          reply->url().toString(QUrl::FullyEncoded));
        settle(isOn(answer));
    });
}

void ServerSwitch::settle(bool on)
{
    m_state = on;
    IM_Logger::info(QStringLiteral("Server switch: %1").arg(on ? QStringLiteral("ON") : QStringLiteral("OFF")));
    // The queue is emptied before the callbacks run, so one that calls requestState() again does
    // not change the vector being walked.
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    for (auto &done : waiting)
        done(on);
}
