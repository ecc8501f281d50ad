#pragma once

#include <string>

// Writes a file under a temporary name beside its destination and renames it into place only when
// everything was written, so readers never see a partial file and a failure leaves nothing behind.
// A StagedFile destroyed without commit() removes its temporary file.
class StagedFile
{
public:
    StagedFile() = default;
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // Creates the temporary file in the destination's folder. False (errno-style text in error)
    // when the folder is missing or not writable.
    bool open(const std::string &destination, std::string *error = nullptr);
    bool write(const void *data, std::size_t size, std::string *error = nullptr);
    // Flushes to disk and renames over the destination.
    bool commit(std::string *error = nullptr);
    void discard();

    const std::string &temporaryPath() const { return m_tempPath; }

    // For a fatal-signal handler: removes the temporary file of the staged file that is open, if any.
    // Async-signal-safe.
    static void removeOpenTemporaryForSignal();

private:
    int m_fd = -1;
    std::string m_destination;
    std::string m_tempPath;
};
