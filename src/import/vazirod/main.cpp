// VAZIrod <dvd>: prints "discRegion:<disc mask> driveRegion:<drive mask>" for a DVD folder, a disc
// image or a mounted disc. A mask has one bit per region, set where the disc (or drive) may not play;
// 255 stands for unknown. Exit status 0 on success, 1 when the disc cannot be read, 2 on bad usage.

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int Unknown = 255;

// Undoes the octal escapes of a mount-table field ("\040" for a blank).
std::string unescape(const std::string &field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            out += char(std::strtol(field.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The block device mounted at the deepest mount point that holds path; empty when none.
std::string deviceHolding(const std::string &path)
{
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        return {};
    const std::string target = resolved;
    if (target.rfind("/dev/", 0) == 0)
        return target;
    std::ifstream table("/proc/self/mountinfo");
    std::string line, best, bestMount;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers, root, mount, word;
        fields >> id >> parent >> numbers >> root >> mount;
        while (fields >> word && word != "-") { }
        std::string type, source;
        fields >> type >> source;
        mount = unescape(mount);
        const bool holds
            = target == mount || (target.rfind(mount, 0) == 0 && (mount == "/" || target[mount.size()] == '/'));
        if (holds && mount.size() >= bestMount.size() && source.rfind("/dev/", 0) == 0) {
            best = source;
            bestMount = mount;
        }
    }
    return best;
}

// The drive's region mask from its RPC state; Unknown for anything but a DVD drive that answers.
int driveRegion(const std::string &path)
{
    const std::string device = deviceHolding(path);
    if (device.rfind("/dev/sr", 0) != 0 && device.rfind("/dev/scd", 0) != 0)
        return Unknown;
    const int fd = open(device.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return Unknown;
    dvd_authinfo info {};
    info.type = DVD_LU_SEND_RPC_STATE;
    const int result = ioctl(fd, DVD_AUTH, &info);
    close(fd);
    return result < 0 ? Unknown : int(info.lrpcs.region_mask);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: VAZIrod <dvd folder, image or mounted disc>\n");
        return 2;
    }
    // libdvdread writes notices to standard output; they go to standard error instead, so that the
    // output is the one line its readers split into words.
    std::fflush(stdout);
    const int savedOut = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    const auto restoreOut = [savedOut] {
        std::fflush(stdout);
        dup2(savedOut, STDOUT_FILENO);
        close(savedOut);
    };
    dvd_reader_t *dvd = DVDOpen(argv[1]);
    if (!dvd) {
        restoreOut();
        std::fprintf(stderr, "VAZIrod: cannot open %s as a DVD\n", argv[1]);
        return 1;
    }
    ifo_handle_t *vmg = ifoOpen(dvd, 0);
    if (!vmg || !vmg->vmgi_mat) {
        if (vmg)
            ifoClose(vmg);
        DVDClose(dvd);
        restoreOut();
        std::fprintf(stderr, "VAZIrod: %s has no readable video manager\n", argv[1]);
        return 1;
    }
    // The region mask is the second byte of the manager's category word.
    const int disc = int((vmg->vmgi_mat->vmg_category >> 16) & 0xff);
    ifoClose(vmg);
    DVDClose(dvd);
    restoreOut();
    std::printf("discRegion:%d driveRegion:%d\n", disc, driveRegion(argv[1]));
    return 0;
}
