/*
 * Two routes lead to the same question: the look into the drives in autoLoadDVD and the watcher's
 * report of a new DVD both end in autoLoadTheDVD. That method drops empty paths, repeats and a
 * question that would overlap an open one before it asks the host. A yes is passed to the
 * delegate, and a DVD that leaves its drive is forgotten, so inserting it again brings a new
 * offer.
 */
#include "AutoLoadDVDCtr.h"

#include "AutoLoadDVDCtrDelegate.h"
#include "DVDLoadOfferHost.h"
#include "IM_Logger.h"
#include "Localizer.h"
#include "UIDVDRomDetect.h"

#include <QFileInfo>

AutoLoadDVDCtr::AutoLoadDVDCtr(DVDLoadOfferHost &host, UIDVDRomDetect *detector, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_detector(detector)
{
}

AutoLoadDVDCtr::~AutoLoadDVDCtr()
{
    // The detector may have been given another delegate since; that registration must survive, so
    // only this object's own is cleared.
    if (m_following && m_detector && m_detector->delegate() == this)
        m_detector->setDelegate(nullptr);
}

QString AutoLoadDVDCtr::offerMessage(const QString &path)
{
    return Localizer::string(QStringLiteral("Do you want to load the following DVD?")) + QStringLiteral("\r\n\r\n")
        + Localizer::string(QStringLiteral("Name:")) + QLatin1Char(' ') + QFileInfo(path).fileName();
}

void AutoLoadDVDCtr::autoLoadDVD()
{
    if (!m_following) {
        IM_Logger::info(QStringLiteral("init dvd rom detector"));
        if (!m_detector)
            m_detector = &UIDVDRomDetect::defaultDVDRomDetect();
        m_detector->setDelegate(this);
        m_following = true;
    }
    const QStringList dvds = m_detector->getDVDList();
    if (dvds.size() == 1)
        autoLoadTheDVD(dvds);
    else if (dvds.size() > 1)
        IM_Logger::info(QStringLiteral("more than one dvd: no offer"));
    else
        IM_Logger::info(QStringLiteral("no existing dvd"));
}

void AutoLoadDVDCtr::dvdRomDetectorDidDetectNewDVD(const QString &path)
{
    // A DVD skipped here is not entered in m_offered, so a later autoLoadDVD can still offer it.
    if (!m_host.isMainWindowFree())
        return;
    autoLoadTheDVD({path});
}

void AutoLoadDVDCtr::dvdRomDetectorDidDetectDVDQuit(const QString &path)
{
    m_offered.remove(path);
    if (m_delegate)
        m_delegate->dvdAutoLoadDVDCtrDidDetectDVDQuit(path);
}

void AutoLoadDVDCtr::autoLoadTheDVD(const QStringList &paths)
{
    const QString path = paths.value(0);
    if (path.isEmpty() || m_asking || m_offered.contains(path))
        return;
    if (m_delegate) {
        const std::optional<bool> allowed = m_delegate->shouldLoadDvd(ConvertModule);
        if (allowed && !*allowed)
            return;
    }
    // Both are set before the host is asked: if it answers within the call, the callback's reset
    // of m_asking comes last and the next offer is not blocked.
    m_offered.insert(path);
    m_asking = true;
    m_host.askToLoadDVD(offerMessage(path), [this, alive = std::weak_ptr<int>(m_alive), path](bool accepted) {
        if (alive.expired())
            return;
        m_asking = false;
        if (accepted && m_delegate)
            m_delegate->dvdAutoLoadDVDCtrAutoLoadDVDpath(path, ConvertModule);
    });
}
