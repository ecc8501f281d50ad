#pragma once

#include <functional>
#include <string>

// Runs part of a test as a user that file permissions stop, so that permission cases run the same
// for a developer and for CI, which runs as root (and root passes every permission check).
//
// The body runs in a forked child. When this process is root, the child first drops to the user and
// group 65534 ("nobody") with no supplementary groups; otherwise it keeps the current user, whom the
// permissions stop already. The child shares nothing with the test afterwards: it reports back only
// its exit status and the text it leaves in `out`. Keep the body small (the call under test): the
// child is a copy of a possibly multi-threaded process, so it must not wait for other threads' work.
class Unprivileged
{
public:
    static constexpr unsigned kUserId = 65534;

    struct Result
    {
        // What the body returned (0..120), or -1 when the child did not finish normally.
        int status = -1;
        std::string output;
    };

    static Result run(const std::function<int(std::string &out)> &body, int timeoutSeconds = 60);

    // Makes path (a file or a folder, with everything below it) belong to the user the body runs as,
    // and lets that user pass through the folders above it that lie in the temporary folder. Without
    // root there is nothing to hand over: the current user owns the test's files already.
    static void handOver(const std::string &path);
};
