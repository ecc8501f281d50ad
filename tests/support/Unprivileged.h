#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Runs part of a test as a user that file permissions stop, so that permission cases run the same
// for a developer and for CI, which runs as root (and root passes every permission check).
//
// The part runs in a child that is a new start of the test program itself, never a copy of the
// running test: a copy of a process whose other threads hold a lock (the allocator's, the
// environment's) would wait for that lock for good. When this process is root, the child drops to the
// user and group 65534 ("nobody") with no supplementary groups before it starts; otherwise it keeps
// the current user, whom the permissions stop already. The child shares only the environment (the
// test's temporary home included) and the arguments it is given; it reports back its exit status and
// the text it leaves in `out`.
//
// A part is a `Body` defined at namespace scope in the test's source, known by its name in every start
// of the program:
//
//     const Unprivileged::Body kStatusOf("OutputFolder.status", [](const Unprivileged::Arguments &args,
//                                                                  std::string &out) { ... });
//     const Unprivileged::Result run = Unprivileged::run(kStatusOf, {folder});
class Unprivileged
{
public:
    static constexpr unsigned kUserId = 65534;

    using Arguments = std::vector<std::string>;
    // Returns 0..120 (the child's exit status); anything it writes to `out` comes back as the output.
    using Function = std::function<int(const Arguments &args, std::string &out)>;

    // A part of a test the child can run. Each name is used once in a program.
    class Body
    {
    public:
        Body(std::string name, Function function);
        const std::string &name() const { return m_name; }

    private:
        std::string m_name;
    };

    struct Result
    {
        // What the body returned (0..120), or -1 when the child did not finish normally.
        int status = -1;
        std::string output;
    };

    // Runs body in a child given args, and ends the child when its body takes longer than
    // timeoutSeconds. The time counts from the body's beginning: the start of the program before it
    // (many seconds on a busy machine) has a bound of its own, of minutes. Whatever the body started
    // and left running in the child's process group is ended with it, whichever way it ended.
    static Result run(const Body &body, const Arguments &args = {}, int timeoutSeconds = 60);

    // Makes path (a file or a folder, with everything below it) belong to the user the body runs as,
    // and lets that user pass through the folders above it that lie in the temporary folder. Without
    // root there is nothing to hand over: the current user owns the test's files already. A path that
    // does not lie in the temporary folder ($TMPDIR, else /tmp), by name or by a link or ".." on its
    // way, is refused whoever runs the test: it throws std::invalid_argument, which fails the test, and
    // nothing is changed.
    static void handOver(const std::string &path);

    // What a start of the program as a child is asked to run.
    struct Call
    {
        std::string body;
        int reportTo = -1;
        Arguments args;
    };

    // The call when this start of the program is a child, read before anything else of the program
    // runs (the test mains check it first: a child makes no temporary home and runs no test).
    static std::optional<Call> childCall(int argc, char **argv);
    // Runs the body the call names, reports its output and ends the process with its status.
    [[noreturn]] static void runChild(const Call &call);
};
