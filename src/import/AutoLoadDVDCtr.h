#pragma once

#include "UIDVDRomDetectDelegate.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

class AutoLoadDVDCtrDelegate;
class DVDLoadOfferHost;
class UIDVDRomDetect;

// Offers to load a DVD once the main window is free: a DVD already in a drive when the offer starts
// (when it is the only one), and each DVD mounted later while the window is free. A DVD is offered
// once while it stays in its drive, and one question at a time. Lives on the main thread.
class AutoLoadDVDCtr : public QObject, public UIDVDRomDetectDelegate
{
    Q_OBJECT
public:
    // The module the offer loads into (the convert page).
    static constexpr int ConvertModule = 2;

    // detector: the watcher to follow; null takes the shared one at the first autoLoadDVD. Neither
    // the host nor the detector is owned; both outlive this object.
    explicit AutoLoadDVDCtr(DVDLoadOfferHost &host, UIDVDRomDetect *detector = nullptr, QObject *parent = nullptr);
    ~AutoLoadDVDCtr() override;

    // Starts following the watcher (first call) and offers the DVD in a drive, when there is exactly one.
    void autoLoadDVD();
    AutoLoadDVDCtrDelegate *delegate() const { return m_delegate; }
    void setDelegate(AutoLoadDVDCtrDelegate *delegate) { m_delegate = delegate; }

    // The question the offer asks about a DVD path.
    static QString offerMessage(const QString &path);

    void dvdRomDetectorDidDetectNewDVD(const QString &path) override;
    void dvdRomDetectorDidDetectDVDQuit(const QString &path) override;

private:
    void autoLoadTheDVD(const QStringList &paths);

    DVDLoadOfferHost &m_host;
    UIDVDRomDetect *m_detector = nullptr;
    bool m_following = false;
    AutoLoadDVDCtrDelegate *m_delegate = nullptr;
    QSet<QString> m_offered; // offered and still in their drives
    bool m_asking = false;
    // Answers that arrive after this object is gone are dropped.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
