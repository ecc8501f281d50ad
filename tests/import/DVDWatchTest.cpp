/*
 * Runs the DVD detector, the load offer and the disc region parser against fake volumes and a fake
 * main window. Each set() on the fake source replaces the whole volume list; the detector turns
 * the difference into its DVD list, delegate calls and a notification. The offer sits on top of
 * the detector: it consults its owner, then has the host ask, and the load follows once the test
 * has answered. The region tests feed fixed text to the parser, then the real output of a helper
 * program, which arrives later through a callback.
 */
#include "AutoLoadDVDCtr.h"
#include "AutoLoadDVDCtrDelegate.h"
#include "CameraTestSupport.h"
#include "DVDLoadOfferHost.h"
#include "DiscRegion.h"
#include "NotificationCenter.h"
#include "TestMedia.h"
#include "UIDVDRomDetect.h"
#include "UIDVDRomDetectDelegate.h"

#include <gtest/gtest.h>

using namespace CameraTestSupport;

namespace {

// The media string is what makes this volume a DVD to the detector; the first test turns it into a
// CD by changing that field alone. An empty mountPath stands for a disc that is inserted but not
// mounted yet.
VolumeInfo dvd(const QString &id, const QString &mountPath)
{
    VolumeInfo v;
    v.id = id;
    v.device = QStringLiteral("/dev/") + id;
    v.mountPath = mountPath;
    v.optical = true;
    v.media = QStringLiteral("optical_dvd");
    return v;
}

// Several of these write to one shared log, each with its own tag, so the log also shows in which
// order the delegates were told. The log is held by reference and has to outlive them.
class DVDEvents : public UIDVDRomDetectDelegate
{
public:
    explicit DVDEvents(QStringList &log, QString tag)
        : m_log(log)
        , m_tag(std::move(tag))
    {
    }
    void dvdRomDetectorDidDetectNewDVD(const QString &path) override
    {
        m_log << m_tag + QStringLiteral(" new ") + path;
    }
    void dvdRomDetectorDidDetectDVDQuit(const QString &path) override
    {
        m_log << m_tag + QStringLiteral(" quit ") + path;
    }

private:
    QStringList &m_log;
    QString m_tag;
};

// The main window as the offer sees it; answers are given by the test.
class FakeHost : public DVDLoadOfferHost
{
public:
    bool free = true;
    QStringList questions;
    // Keeps the question open until the test calls answer(), so a test can change the volumes in
    // between.
    std::function<void(bool)> pending;
    bool isMainWindowFree() const override { return free; }
    void askToLoadDVD(const QString &message, std::function<void(bool)> answer) override
    {
        questions << message;
        pending = std::move(answer);
    }
    void answer(bool ok)
    {
        // Taken out and cleared before the call, so an answer that leads to another question can
        // store its own callback without it being wiped afterwards. A question must be pending:
        // calling an empty std::function throws.
        auto fn = std::move(pending);
        pending = nullptr;
        fn(ok);
    }
};

class OfferOwner : public AutoLoadDVDCtrDelegate
{
public:
    // No value means the owner leaves the decision open and the question is asked, just as for
    // true; false suppresses the question.
    std::optional<bool> allow;
    QStringList log;
    std::optional<bool> shouldLoadDvd(int module) override
    {
        log << QStringLiteral("should %1").arg(module);
        return allow;
    }
    void dvdAutoLoadDVDCtrAutoLoadDVDpath(const QString &path, int module) override
    {
        log << QStringLiteral("load %1 %2").arg(path).arg(module);
    }
    void dvdAutoLoadDVDCtrDidDetectDVDQuit(const QString &path) override { log << QStringLiteral("quit ") + path; }
};

} // namespace

TEST(UIDVDRomDetect, ListsMountedDVDsAndReportsTheirArrivalAndExit)
{
    auto source = std::make_unique<FakeVolumeSource>();
    // Taken before the move below. Moving the unique_ptr hands over the pointer and not the
    // object, so the test can go on changing the volumes that the detector watches.
    FakeVolumeSource &volumes = *source;
    VolumeInfo cd = dvd(QStringLiteral("sr1"), QStringLiteral("/media/CD"));
    cd.media = QStringLiteral("optical_cd");
    // Set before the detector exists, so FIRST is listed from the start. No "new FIRST" appears in
    // the log below, as the delegates join later.
    volumes.set({dvd(QStringLiteral("sr0"), QStringLiteral("/media/FIRST")), cd});
    UIDVDRomDetect detector(std::move(source));
    EXPECT_EQ(volumes.startCount, 1);
    EXPECT_EQ(detector.getDVDList(), QStringList {QStringLiteral("/media/FIRST")});

    QStringList log;
    DVDEvents listed(log, QStringLiteral("listed"));
    DVDEvents single(log, QStringLiteral("single"));
    detector.addDVDDelegate(&listed);
    // Added twice on purpose: the log must still hold one "listed" line for each event.
    detector.addDVDDelegate(&listed);
    detector.setDelegate(&single);
    QStringList out;
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        UIDVDRomDetect::DVDIsOutNotification, nullptr,
        [&](const Notification &n) { out << n.userInfo.value(UIDVDRomDetect::DVDPathKey).toString(); });

    // A DVD inserted but not mounted yet is not listed; mounted, it is.
    VolumeInfo second = dvd(QStringLiteral("sr2"), QString());
    volumes.set({dvd(QStringLiteral("sr0"), QStringLiteral("/media/FIRST")), cd, second});
    EXPECT_EQ(detector.getDVDList().size(), 1);
    second.mountPath = QStringLiteral("/media/SECOND");
    // The id sr2 was already known, so it is the mount path appearing that counts as the arrival
    // and brings the "new" lines.
    volumes.set({dvd(QStringLiteral("sr0"), QStringLiteral("/media/FIRST")), cd, second});
    EXPECT_EQ(detector.getDVDList(), (QStringList {QStringLiteral("/media/FIRST"), QStringLiteral("/media/SECOND")}));
    // The first disc is ejected.
    volumes.set({cd, second});
    // The list just set no longer names the first disc, so the path reported with its exit has to
    // be remembered from before.
    EXPECT_EQ(detector.getDVDList(), QStringList {QStringLiteral("/media/SECOND")});
    EXPECT_EQ(out, QStringList {QStringLiteral("/media/FIRST")});
    // The added delegate is told before the one given to setDelegate, on arrival and on exit
    // alike. The CD leaves no line.
    EXPECT_EQ(log,
              (QStringList {QStringLiteral("listed new /media/SECOND"), QStringLiteral("single new /media/SECOND"),
                            QStringLiteral("listed quit /media/FIRST"), QStringLiteral("single quit /media/FIRST")}));
}

TEST(AutoLoadDVDCtr, OffersTheOnlyDVDOnceWhileTheWindowIsFree)
{
    auto source = std::make_unique<FakeVolumeSource>();
    FakeVolumeSource &volumes = *source;
    const VolumeInfo first = dvd(QStringLiteral("sr0"), QStringLiteral("/media/HOLIDAY"));
    volumes.set({first});
    UIDVDRomDetect detector(std::move(source));
    FakeHost host;
    OfferOwner owner;
    // Declared after the host, the detector and the owner, so it is destroyed before the objects
    // it was given.
    AutoLoadDVDCtr offer(host, &detector);
    offer.setDelegate(&owner);

    offer.autoLoadDVD();
    ASSERT_EQ(host.questions.size(), 1);
    // The name shown is the last part of the mount path: /media/HOLIDAY gives HOLIDAY, with no
    // volumeName set by dvd().
    EXPECT_EQ(host.questions.at(0), QStringLiteral("Do you want to load the following DVD?\r\n\r\nName: HOLIDAY"));
    // Offered once: asking again, or a change of the same volume, brings no second question.
    offer.autoLoadDVD();
    VolumeInfo relabelled = first;
    relabelled.volumeName = QStringLiteral("HOLIDAY");
    volumes.set({relabelled});
    EXPECT_EQ(host.questions.size(), 1);
    host.answer(true);
    // A single "should 2" shows that the repeated autoLoadDVD() stopped before it even consulted
    // the owner.
    EXPECT_EQ(owner.log, (QStringList {QStringLiteral("should 2"), QStringLiteral("load /media/HOLIDAY 2")}));

    // A disc inserted while a sheet is up is listed but not offered.
    host.free = false;
    volumes.set({relabelled, dvd(QStringLiteral("sr1"), QStringLiteral("/media/OTHER"))});
    EXPECT_EQ(detector.getDVDList().size(), 2);
    EXPECT_EQ(host.questions.size(), 1);

    // Ejected and inserted again: offered again; declined: nothing loads.
    volumes.set({dvd(QStringLiteral("sr1"), QStringLiteral("/media/OTHER"))});
    // The exit reaches the owner although the window is still busy; only the offer depends on a
    // free window.
    EXPECT_EQ(owner.log.last(), QStringLiteral("quit /media/HOLIDAY"));
    host.free = true;
    // The exit lifted the once-only rule for HOLIDAY. It is offered although OTHER is mounted too,
    // so the single-disc condition tested below for autoLoadDVD() does not hold back a disc that
    // has just arrived.
    volumes.set({dvd(QStringLiteral("sr1"), QStringLiteral("/media/OTHER")), first});
    ASSERT_EQ(host.questions.size(), 2);
    host.answer(false);
    EXPECT_EQ(owner.log.last(), QStringLiteral("should 2"));
}

TEST(AutoLoadDVDCtr, MakesNoOfferForSeveralDVDsOrWhenTheOwnerDeclines)
{
    struct Case
    {
        const char *name;
        int discs;
        std::optional<bool> allow;
        int questions;
    };
    const Case cases[] = {
        {"no disc", 0, std::nullopt, 0}, {"one disc", 1, std::nullopt, 1}, {"two discs", 2, std::nullopt, 0},
        {"owner allows", 1, true, 1},    {"owner declines", 1, false, 0},
    };
    for (const Case &c : cases) {
        auto source = std::make_unique<FakeVolumeSource>();
        QList<VolumeInfo> discs;
        for (int i = 0; i < c.discs; ++i)
            discs << dvd(QStringLiteral("sr%1").arg(i), QStringLiteral("/media/D%1").arg(i));
        // Filled before the detector takes the source over, as the local pointer is null after the
        // move.
        source->set(discs);
        UIDVDRomDetect detector(std::move(source));
        FakeHost host;
        OfferOwner owner;
        owner.allow = c.allow;
        AutoLoadDVDCtr offer(host, &detector);
        offer.setDelegate(&owner);
        offer.autoLoadDVD();
        EXPECT_EQ(host.questions.size(), c.questions) << c.name;
    }
}

TEST(DiscRegion, ParsesTheHelperOutput)
{
    struct Case
    {
        QByteArray output;
        std::optional<DiscRegion> region;
        bool mismatch;
    };
    // In the two mismatching rows the values together fill all eight bits: 2 | 253 = 255 and 254 |
    // 1 = 255, while 0 | 253 = 253 does not. A 255 on either side is no mismatch, whatever the
    // other value is.
    const Case cases[] = {
        {"discRegion:2 driveRegion:253\n", DiscRegion {2, 253}, true},
        {"discRegion:0 driveRegion:253\n", DiscRegion {0, 253}, false},
        {"discRegion:2 driveRegion:255\n", DiscRegion {2, 255}, false},
        {"discRegion:255 driveRegion:0", DiscRegion {255, 0}, false},
        {"note\ndiscRegion:254  driveRegion:1 extra", DiscRegion {254, 1}, true},
        // Malformed: no region message may come of these.
        {"", std::nullopt, false},
        {"no region here", std::nullopt, false},
        {"discRegion", std::nullopt, false},
        {"discRegion:2", std::nullopt, false},
        {"discRegion:two driveRegion:253", std::nullopt, false},
        {"discRegion:2 driveRegion:", std::nullopt, false},
        {"discRegion:2 driveRegion:253:1", std::nullopt, false},
        {"discRegion:-1 driveRegion:256", std::nullopt, false},
        {"discRegion:2 driveRegion:+253", std::nullopt, false},
    };
    for (const Case &c : cases) {
        const std::optional<DiscRegion> parsed = DiscRegion::parse(c.output);
        ASSERT_EQ(parsed.has_value(), c.region.has_value()) << c.output.toStdString();
        // Past the ASSERT both are set or both are empty, so below this line c.region can be
        // dereferenced. The mismatch column is not looked at for malformed rows.
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->disc, c.region->disc) << c.output.toStdString();
        EXPECT_EQ(parsed->drive, c.region->drive) << c.output.toStdString();
        EXPECT_EQ(parsed->mismatches(), c.mismatch) << c.output.toStdString();
    }
}

TEST(DiscRegion, HelperReadsTheRegionOfADVDFolderAndFailsOnOtherFolders)
{
    const QString folder = QString::fromStdString(TestMedia::path(TestMedia::Kind::DvdFolder));
    QObject context;
    // An optional, so that "no answer yet" differs from "answered with empty output", which the
    // last step expects.
    std::optional<QByteArray> output;
    DiscRegion::readHelperOutput(
        folder, &context, [&](QByteArray out) { output = out; }, QStringLiteral(VANTIQA_VAZIROD));
    ASSERT_TRUE(waitUntil([&] { return output.has_value(); }, 30000));
    // The region line is all the helper writes to its output (readers split its first words).
    EXPECT_TRUE(output->startsWith("discRegion:")) << output->toStdString();
    const std::optional<DiscRegion> region = DiscRegion::parse(*output);
    ASSERT_TRUE(region) << output->toStdString();
    EXPECT_EQ(region->drive, 255); // a folder sits in no drive
    EXPECT_FALSE(region->mismatches());

    for (const QString &bad : {QDir::tempPath(), QStringLiteral("/nonexistent/dvd")}) {
        // Without the reset the wait would end at once on the previous answer.
        output.reset();
        DiscRegion::readHelperOutput(
            bad, &context, [&](QByteArray out) { output = out; }, QStringLiteral(VANTIQA_VAZIROD));
        ASSERT_TRUE(waitUntil([&] { return output.has_value(); }, 30000));
        EXPECT_FALSE(DiscRegion::parse(*output)) << bad.toStdString();
    }
    output.reset();
    DiscRegion::readHelperOutput(
        folder, &context, [&](QByteArray out) { output = out; }, QStringLiteral("/nonexistent/helper"));
    // A helper that cannot be started must still call back, with an empty array, or a caller would
    // wait for ever.
    ASSERT_TRUE(waitUntil([&] { return output.has_value(); }));
    EXPECT_TRUE(output->isEmpty());
}
