/*
 * Builds small catalogues and media items from plain descriptions, so that format tests need
 * neither the real catalogue nor real media. Maps made by format() go to installCatalogue(), which
 * writes them to a property list and installs a manager reading it as the shared one;
 * makeItemWithFormat() then takes its defaults from that manager. Fixture installs fresh user
 * defaults before each test and clears the shared objects after it. The family functions reduce
 * codec codes and probed streams to common names that can be compared.
 */
#include "FormatsTestSupport.h"

#include "FourCC.h"
#include "ParameterRules.h"
#include "PropertyList.h"
#include "TempHome.h"
#include "UserDefaults.h"

#include <QDir>

namespace FormatsTestSupport {

// Keys in extra replace the top-level ones, except "Defaults", which is merged key by key:
// {"Defaults": {"AudioChnanel": 6}} changes the channels to 6 and keeps the sample rate of 44100.
QVariantMap format(int id, const QString &title, const QVariantMap &extra)
{
    QVariantMap defaults {
        {QStringLiteral("VideoFourCC"), QStringLiteral("H264")},
        {QStringLiteral("AudioFourCC"), QStringLiteral("AAC")},
        {QStringLiteral("AudioSampleRate"), 44100},
        {QStringLiteral("AudioChnanel"), 2},
        {QStringLiteral("AudioBitrate"), 128000},
        {QStringLiteral("EncAutoFlag"), 126},
    };
    QVariantMap dict {
        {QStringLiteral("ID"), id},
        {QStringLiteral("Title"), title},
        {QStringLiteral("FormalTitle"), title},
        {QStringLiteral("CategoryID"), 1},
        {QStringLiteral("Ext"), QStringLiteral(".mp4")},
        {QStringLiteral("Container"), QStringLiteral("MMP4")},
        {QStringLiteral("VideoEncoders"), QStringList {QStringLiteral("H264")}},
        {QStringLiteral("AudioEncoders"), QStringList {QStringLiteral("AAC")}},
    };
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        if (it.key() == QLatin1String("Defaults")) {
            const QVariantMap more = it.value().toMap();
            for (auto d = more.begin(); d != more.end(); ++d)
                defaults.insert(d.key(), d.value());
        } else {
            dict.insert(it.key(), it.value());
        }
    }
    // Inserted after the loop, so the dictionary holds the merged defaults whether or not extra
    // had any.
    dict.insert(QStringLiteral("Defaults"), defaults);
    return dict;
}

QString catalogueFolder()
{
    const QString folder = QString::fromStdString(TempHome::path()) + QStringLiteral("/catalogue");
    QDir().mkpath(folder);
    return folder;
}

// Each format goes to the sub-category named by its "Sub" key, or to 101 without one. Only 101,
// 201 and 301 are written, so a format with another value is left out of the catalogue. The
// returned pointer belongs to the shared manager: don't delete it, or use it after another install
// or TearDown().
EncFormatMgr *installCatalogue(const QVariantList &formats, const QString &customFile)
{
    QMap<int, QVariantList> bySub;
    for (const QVariant &f : formats) {
        QVariantMap dict = f.toMap();
        const int sub = dict.value(QStringLiteral("Sub"), 101).toInt();
        // "Sub" only steers the grouping here and is not written to the file.
        dict.remove(QStringLiteral("Sub"));
        bySub[sub].append(dict);
    }
    // value() gives an empty list for an ID without formats, so all three sub-categories are
    // written even when empty.
    const auto subCategory = [&](int cID, const QString &title) {
        return QVariantMap {{QStringLiteral("cID"), cID},
                            {QStringLiteral("Title"), title},
                            {QStringLiteral("PixID"), title},
                            {QStringLiteral("Formats"), bySub.value(cID)}};
    };
    const auto top = [](int cID, const QString &title, const QVariantMap &child) {
        return QVariantMap {{QStringLiteral("cID"), cID},
                            {QStringLiteral("Title"), title},
                            {QStringLiteral("PixID"), title},
                            {QStringLiteral("Children"), QVariantList {child}}};
    };
    // The first format passed in is both the default and the audio fallback, so the order of the
    // list matters; an empty list gives 0.
    const int defaultID = formats.isEmpty() ? 0 : formats.first().toMap().value(QStringLiteral("ID")).toInt();
    const QVariantMap root {
        {QStringLiteral("Version"), 1},
        {QStringLiteral("DefaultFormatID"), defaultID},
        {QStringLiteral("AudioFallbackFormatID"), defaultID},
        {QStringLiteral("Categories"),
         QVariantList {top(7, QStringLiteral("Video"), subCategory(101, QStringLiteral("MP4"))),
                       top(8, QStringLiteral("Audio"), subCategory(201, QStringLiteral("WAV"))),
                       top(1, QStringLiteral("Device"), subCategory(301, QStringLiteral("VR")))}},
    };
    const QString folder = catalogueFolder();
    const QString file = folder + QStringLiteral("/Format.pro");
    // The file has to be written before the manager is constructed with its path.
    PropertyList::write(file, root);
    const QString custom = customFile.isEmpty() ? folder + QStringLiteral("/CustomFormat2.pro") : customFile;
    EncFormatMgr::installSharedManagerForTesting(std::make_unique<EncFormatMgr>(file, custom));
    return EncFormatMgr::sharedManager();
}

// Nothing is read from disk: source.path is only recorded as the file name. Video takes index 0
// and audio index 1, and audio keeps index 1 even when there is no video stream.
IM_MediaItemPtr makeItem(const Source &source)
{
    ZQProgramInfo program;
    program.ID = 1;
    program.mediaLength = source.length;
    if (source.video) {
        ZQStreamInfo v;
        v.kind = ZQStreamInfo::Kind::Video;
        v.ID = 1;
        v.index = 0;
        v.fourCC = StringToFourCC(source.videoCodec);
        v.bitRate = source.videoBitrate;
        v.videoSrcInfo.width = source.width;
        v.videoSrcInfo.height = source.height;
        v.videoSrcInfo.frameRate = source.frameRate;
        v.videoSrcInfo.sarNum = source.sarNum;
        v.videoSrcInfo.sarDen = source.sarDen;
        program.videoStreamInfos.append(v);
    }
    if (source.audio) {
        ZQStreamInfo a;
        a.kind = ZQStreamInfo::Kind::Audio;
        a.ID = 2;
        a.index = 1;
        a.fourCC = StringToFourCC(source.audioCodec);
        a.bitRate = source.audioBitrate;
        a.audioInfo.sampleRate = source.sampleRate;
        a.audioInfo.channels = source.channels;
        program.audioStreamInfos.append(a);
    }
    auto file = std::make_shared<ZQMediaFileInfo>();
    file->mediaFileName = source.path;
    file->duration = source.length;
    // The program is copied into the file here, so its streams have to be complete by now.
    file->programInfos.append(program);
    auto item = IM_MediaItem::create(program, file);
    item->mediaInfo().sampleRate = source.sampleRate;
    item->mediaInfo().channels = source.channels;
    return item;
}

// Without a catalogue, or with an ID it lacks, the item still gets the format ID but its settings
// stay those of zeroRecord().
IM_MediaItemPtr makeItemWithFormat(const Source &source, int formatId)
{
    auto item = makeItem(source);
    item->setFormatId(formatId);
    tagEncodeParamEx p = zeroRecord();
    if (const EncFormatMgr *catalogue = EncFormatMgr::sharedManager()) {
        if (auto f = catalogue->formatItemForID(formatId))
            f->getDefaultSettings(&p);
    }
    item->setEncodeParam(&p);
    return item;
}

// A derived fixture that overrides this has to call it before relying on the user defaults.
void Fixture::SetUp()
{
    UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(UserDefaults::standardFilePath()));
}

// The shared objects outlive a single test, so they are reset here to keep one test's catalogue,
// rules or defaults from reaching the next.
void Fixture::TearDown()
{
    EncFormatMgr::installSharedManagerForTesting(nullptr);
    ParameterRules::installSharedForTesting(nullptr);
    UserDefaults::installStandardForTesting(nullptr);
}

// Comparison is case-sensitive and unlisted codes come back unchanged. "XVID" and "DIV3" both give
// "MP4V-family", so a test can treat them as equal.
QString family(const QString &code)
{
    if (code == QLatin1String("XVID") || code == QLatin1String("DIV3") || code == QLatin1String("MP4V"))
        return QStringLiteral("MP4V-family");
    if (code == QLatin1String("EAAC"))
        return QStringLiteral("AAC");
    if (code.startsWith(QLatin1String("apc")) || code == QLatin1String("ap4h"))
        return QStringLiteral("ProRes");
    return code;
}

// The codec name is checked first, as it covers a whole group at once: "pcm_s16le" and "pcm_s24le"
// both give "PCM". Other streams go by their FourCC through family(), which gives the same names
// for codes.
QString familyOfStream(const ZQStreamInfo &stream)
{
    if (stream.codecName == QLatin1String("prores"))
        return QStringLiteral("ProRes");
    if (stream.codecName == QLatin1String("dnxhd"))
        return QStringLiteral("AVdn");
    if (stream.codecName.startsWith(QLatin1String("pcm_")))
        return QStringLiteral("PCM");
    if (stream.codecName == QLatin1String("msmpeg4v3"))
        return QStringLiteral("MP4V-family");
    return family(FourCCToString(stream.fourCC));
}

} // namespace FormatsTestSupport
