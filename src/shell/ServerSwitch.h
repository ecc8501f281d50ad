#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

// The server switch: whether this build keeps its downloading features out of sight. It is worked
// out once per process from an address in the application's information ("RiskState"): the switch
// is ON when a GET of that address ends with status 200 at a final address (after redirections)
// that holds "/002/876/on.json". Anything else (no address, an address that is not one, another
// status, no answer, a time-out) leaves it OFF. The body is never read.
//
// The question is asked without blocking: the first caller starts the request and every caller is
// answered on the main thread once the state is known. Until then the switch reads OFF, so the
// window can be built at once and corrected when the answer comes.
class ServerSwitch : public QObject
{
    Q_OBJECT
public:
    explicit ServerSwitch(const QString &riskStateAddress, std::chrono::milliseconds timeout = std::chrono::seconds(30),
                          QObject *parent = nullptr);
    ~ServerSwitch() override;

    // The state once worked out; empty while the request runs or before it was asked for.
    std::optional<bool> state() const { return m_state; }
    // The state as callers that cannot wait read it: OFF until worked out.
    bool riskSwitchState() const { return m_state.value_or(false); }

    // Calls done(on) once the state is known: later (never inside this call) when it has to be
    // worked out, and also later when it is known already. Only the first call makes a request.
    void requestState(std::function<void(bool on)> done);

    // The text the request hands on: the final address for status 200, else the error marker.
    static QString answerText(int httpStatus, const QString &finalAddress);
    static bool isOn(const QString &answer);

    static inline const QString errorAnswer = QStringLiteral("___RError____RError__RError");

private:
    void settle(bool on);

    QString m_address;
    std::chrono::milliseconds m_timeout;
    std::optional<bool> m_state;
    bool m_started = false;
    std::vector<std::function<void(bool)>> m_waiting;
    QNetworkAccessManager *m_network = nullptr; // child
};
