#pragma once

#include "EncFormatMgr.h"
#include "IM_MediaItem.h"
#include "ZQStreamInfo.h"
#include "tagEncodeParamEx.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cstring>

// Small catalogues, items and records for the formats tests.
namespace FormatsTestSupport {

// A format dictionary of the catalogue file. Keys of extra override the defaults.
QVariantMap format(int id, const QString &title, const QVariantMap &extra = {});

// Writes a catalogue (top categories 7 video with sub-category 101, 8 audio with 201, 1 devices
// with 301) holding the formats, each in the sub-category named by its "Sub" key (101 when none),
// and installs it as the shared catalogue; the custom formats go to customFile (a file in the test's
// home when empty). Returns the catalogue.
EncFormatMgr *installCatalogue(const QVariantList &formats, const QString &customFile = {});
QString catalogueFolder();

struct Source
{
    int width = 1920;
    int height = 1080;
    int sarNum = 1, sarDen = 1; // the pixels' shape
    double frameRate = 25;
    qint64 videoBitrate = 5000000;
    QString videoCodec = QStringLiteral("H264");
    QString audioCodec = QStringLiteral("AAC");
    int sampleRate = 48000;
    int channels = 2;
    qint64 audioBitrate = 192000;
    double length = 60;
    bool video = true;
    bool audio = true;
    QString path = QStringLiteral("/media/source.mp4");
};

// An item made from a one-program file with the source's streams.
IM_MediaItemPtr makeItem(const Source &source = {});
// The same converting to a format of the shared catalogue, its record filled with the format's defaults.
IM_MediaItemPtr makeItemWithFormat(const Source &source, int formatId);

inline tagEncodeParamEx zeroRecord()
{
    tagEncodeParamEx p;
    std::memset(&p, 0, sizeof p);
    return p;
}

// Gives each test fresh user defaults in its temporary home and drops the shared catalogue and rules
// it installed.
class Fixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

// The family a catalogue codec code belongs to, as the prober names it (Xvid and DivX are MPEG-4
// video, HE-AAC is AAC, the ProRes flavours are ProRes).
QString family(const QString &code);
// The family of a probed stream, comparable with family() of a catalogue code.
QString familyOfStream(const ZQStreamInfo &stream);

} // namespace FormatsTestSupport

// A list of texts written as C strings, as the rules store them.
inline QVariantList entries(std::initializer_list<const char *> texts)
{
    QVariantList list;
    for (const char *t : texts)
        list.append(QString::fromLatin1(t));
    return list;
}
