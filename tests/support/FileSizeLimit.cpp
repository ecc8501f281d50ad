/*
 * Saves the process's file size limit and SIGXFSZ handler, lowers the one and ignores the other
 * until destruction.
 */
#include "FileSizeLimit.h"

#include <algorithm>
#include <csignal>
#include <stdexcept>

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    if (::getrlimit(RLIMIT_FSIZE, &m_saved) != 0)
        throw std::runtime_error("cannot read the file size limit");
    rlimit lowered = m_saved;
    // A soft limit above the hard one would be refused.
    lowered.rlim_cur = std::min(bytes, m_saved.rlim_max);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) {
        std::signal(SIGXFSZ, m_oldHandler);
        throw std::runtime_error("cannot lower the file size limit");
    }
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_oldHandler);
}
