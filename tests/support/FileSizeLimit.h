#pragma once

#include <sys/resource.h>

// Makes the disk look full to this process and the programs it starts while the object lives: a write
// that would take a regular file past `bytes` fails with EFBIG (root included), as it does on a full disk.
// SIGXFSZ, which would otherwise kill the writer, is ignored meanwhile; children inherit both.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved {};
    void (*m_oldHandler)(int) = nullptr;
};
