#pragma once

#include "VolumeInfo.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class UIDVDRomDetectDelegate;
class VolumeSource;

// Keeps the list of mounted DVD volumes, in order of arrival, and tells its delegates when one
// arrives or leaves; a DVD leaving also posts "dvdIsOut" with {"DVDPath": path} on the default
// notification center. Lives on the main thread.
class UIDVDRomDetect : public QObject
{
    Q_OBJECT
public:
    static inline const QString DVDIsOutNotification = QStringLiteral("dvdIsOut");
    static inline const QString DVDPathKey = QStringLiteral("DVDPath");

    // The shared watcher over the machine's volumes, created on first use.
    static UIDVDRomDetect &defaultDVDRomDetect();
    // Creates the shared watcher without holding up the main thread (its volume source is made on a
    // worker thread); nothing when it exists. Call on the main thread, at start-up.
    static void startDefaultDVDRomDetect();
    // Replaces the shared watcher (tests); null returns to a fresh real one on next use.
    static void setDefaultDVDRomDetect(std::unique_ptr<UIDVDRomDetect> detector);

    explicit UIDVDRomDetect(std::unique_ptr<VolumeSource> volumes, QObject *parent = nullptr);
    ~UIDVDRomDetect() override;

    // The mounted DVD volume paths, in order of arrival.
    QStringList getDVDList() const { return m_dvds; }

    // The single delegate is told after the listed ones. None is owned.
    UIDVDRomDetectDelegate *delegate() const { return m_delegate; }
    void setDelegate(UIDVDRomDetectDelegate *delegate) { m_delegate = delegate; }
    void addDVDDelegate(UIDVDRomDetectDelegate *delegate);
    void removeDvdDelegate(UIDVDRomDetectDelegate *delegate);

private:
    static void installDefault(std::unique_ptr<VolumeSource> volumes);
    void volumeSeen(const VolumeInfo &volume);
    void volumeGone(const VolumeInfo &volume);
    template<typename Fn> void tellDelegates(Fn fn);

    std::unique_ptr<VolumeSource> m_volumes;
    QStringList m_dvds;
    QHash<QString, QString> m_pathByVolume;
    UIDVDRomDetectDelegate *m_delegate = nullptr;
    std::vector<UIDVDRomDetectDelegate *> m_delegates;
};
