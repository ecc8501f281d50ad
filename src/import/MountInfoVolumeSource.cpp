#include "MountInfoVolumeSource.h"

#include <QRegularExpression>
#include <QSet>
#include <QSocketNotifier>

namespace {

// Mount points escape blanks, tabs, new lines and backslashes as three octal digits.
QString unescape(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int code = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field.at(i));
    }
    return QString::fromUtf8(out);
}

bool isNetworkFileSystem(const QByteArray &type)
{
    static const QSet<QByteArray> types {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p"};
    return types.contains(type);
}

// The folders where removable media are mounted. A file system there counts as a volume even when
// its source is no device node: a card mounted by hand from an image or a memory file system.
bool inRemovableMediaFolder(const QString &mountPath)
{
    return mountPath.startsWith(QLatin1String("/media/")) || mountPath.startsWith(QLatin1String("/run/media/"));
}

} // namespace

MountInfoVolumeSource::MountInfoVolumeSource(const QString &path, QObject *parent)
    : VolumeSource(parent)
    , m_file(path)
{
}

MountInfoVolumeSource::~MountInfoVolumeSource() = default;

QList<VolumeInfo> MountInfoVolumeSource::parse(const QByteArray &mountInfo)
{
    static const QRegularExpression optical(QStringLiteral("^/dev/(sr|scd)\\d+$"));
    QList<VolumeInfo> out;
    QSet<QString> seen;
    const QList<QByteArray> lines = mountInfo.split('\n');
    for (const QByteArray &line : lines) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 7 || dash < 6 || dash + 2 >= fields.size())
            continue;
        const QByteArray type = fields.at(dash + 1);
        const QString source = unescape(fields.at(dash + 2));
        const QString mountPath = unescape(fields.at(4));
        const bool network = isNetworkFileSystem(type);
        const bool deviceNode = source.startsWith(QLatin1String("/dev/"));
        if (!deviceNode && !network && !inRemovableMediaFolder(mountPath))
            continue;
        if (fields.at(3) != "/") // a bind mount of a folder inside a volume
            continue;
        // Memory file systems share one source name ("tmpfs"): their mount point tells them apart.
        const QString id = deviceNode || network ? source : mountPath;
        if (seen.contains(id))
            continue;
        seen.insert(id);
        VolumeInfo v;
        v.id = id;
        v.device = network ? QString() : (deviceNode || source.isEmpty() ? id : source);
        v.mountPath = mountPath;
        v.fileSystem = QString::fromUtf8(type);
        v.volumeName = v.mountPath == QLatin1String("/") ? QString() : v.mountPath.section(QLatin1Char('/'), -1);
        v.network = network;
        v.optical = optical.match(source).hasMatch();
        v.removable = v.optical;
        out << v;
    }
    return out;
}

void MountInfoVolumeSource::reread()
{
    if (!m_file.isOpen())
        return;
    m_file.seek(0);
    // Reading /proc is answered from kernel memory, not from a disk.
    publish(parse(m_file.readAll()));
}

void MountInfoVolumeSource::startWatching()
{
    if (!m_file.open(QIODevice::ReadOnly))
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_file.handle(), QSocketNotifier::Exception);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &MountInfoVolumeSource::reread);
    // The first list arrives from the event loop, like every later one.
    QMetaObject::invokeMethod(this, &MountInfoVolumeSource::reread, Qt::QueuedConnection);
}
