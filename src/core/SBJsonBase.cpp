/*
 * Keeps the errors as shared, immutable nodes, each new one pointing at the node that was last
 * before it, so a copy handed out by errorTrace() keeps its whole chain of causes alive after the
 * trace is cleared.
 */
#include "SBJsonBase.h"

SBJsonBase::Error::Error(int code, const QString &description, std::shared_ptr<const Error> underlying)
    : m_code(code)
    , m_description(description)
    , m_underlying(std::move(underlying))
{
}

SBJsonBase::SBJsonBase(QObject *parent)
    : QObject(parent)
{
}

SBJsonBase::~SBJsonBase() = default;

QList<SBJsonBase::Error> SBJsonBase::errorTrace() const
{
    QList<Error> trace;
    trace.reserve(m_errorTrace.size());
    for (const auto &error : m_errorTrace)
        trace.append(*error);
    return trace;
}

void SBJsonBase::clearErrorTrace()
{
    // Clearing an empty trace emits no signal, so listeners hear only of real changes.
    if (m_errorTrace.isEmpty())
        return;
    m_errorTrace.clear();
    Q_EMIT errorTraceChanged();
}

void SBJsonBase::setMaxDepth(int maxDepth)
{
    m_maxDepth = maxDepth < 0 ? 0 : maxDepth;
}

void SBJsonBase::addErrorWithCode(int code, const QString &description)
{
    std::shared_ptr<const Error> underlying = m_errorTrace.isEmpty() ? nullptr : m_errorTrace.last();
    m_errorTrace.append(std::make_shared<const Error>(code, description, std::move(underlying)));
    Q_EMIT errorTraceChanged();
}
