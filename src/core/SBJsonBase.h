#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// The error trace and the nesting limit shared by the JSON scanners. Every failure adds one error to
// the trace; the error recorded before it (if any) becomes its underlying error, so the trace reads
// from the deepest cause to the outermost context.
class SBJsonBase : public QObject
{
    Q_OBJECT

public:
    // The codes a scanner reports. 1 is reserved and never produced by the parser.
    enum ErrorCode {
        EUNSUPPORTED = 1,
        EPARSENUM = 2,
        EPARSE = 3,
        EFRAGMENT = 4,
        ECTRL = 5,
        EUNICODE = 6,
        EDEPTH = 7,
        EESCAPE = 8,
        ETRAILCOMMA = 9,
        ETRAILGARBAGE = 10,
        EEOF = 11,
        EINPUT = 12,
    };

    // One error of the trace: a value that stays valid after the trace is cleared.
    class Error
    {
    public:
        Error(int code, const QString &description, std::shared_ptr<const Error> underlying);

        QString domain() const { return errorDomain(); }
        int code() const { return m_code; }
        QString description() const { return m_description; }
        // The error that was already in the trace when this one was added; null for the first.
        const Error *underlyingError() const { return m_underlying.get(); }

    private:
        int m_code;
        QString m_description;
        std::shared_ptr<const Error> m_underlying;
    };

    static QString errorDomain() { return QStringLiteral("org.tessmark.JSON.ErrorDomain"); }

    explicit SBJsonBase(QObject *parent = nullptr);
    ~SBJsonBase() override;

    // The errors of the last operation, oldest first; empty after a success.
    QList<Error> errorTrace() const;
    void clearErrorTrace();

    // Deepest allowed nesting of arrays and objects (512 unless changed). 0 disables the limit; only
    // do that for trusted input, since very deep values are costly to build and to destroy.
    int maxDepth() const { return m_maxDepth; }
    void setMaxDepth(int maxDepth);

    void addErrorWithCode(int code, const QString &description);

Q_SIGNALS:
    // Emitted whenever the trace changes (an error added, or the trace cleared).
    void errorTraceChanged();

protected:
    int m_depth = 0;

private:
    QList<std::shared_ptr<const Error>> m_errorTrace;
    int m_maxDepth = 512;
};
