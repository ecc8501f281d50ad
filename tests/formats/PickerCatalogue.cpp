/*
 * Builds a small format catalogue in memory, writes it to a property-list file and installs a
 * manager for that file as the shared one. The helpers nest plain maps: formats sit inside
 * sub-categories, sub-categories inside top categories, and these under a root with the default
 * ids. Variants of a format are made by copying or extending a base map, so they differ in few
 * keys. The ids and titles are what tests refer to, so changing one means changing the tests and
 * the layout in the header too.
 */
#include "PickerCatalogue.h"

#include "FormatsTestSupport.h"
#include "PropertyList.h"

#include <QVariantList>
#include <QVariantMap>

namespace PickerCatalogue {

namespace {

// An empty formats list is allowed and still writes the Formats key, so sub-category 103 is
// present but has nothing to choose.
QVariantMap sub(int cID, const QString &title, const QVariantList &formats)
{
    return {{QStringLiteral("cID"), cID},
            {QStringLiteral("Title"), title},
            {QStringLiteral("PixID"), QStringLiteral("IconVideo")},
            {QStringLiteral("Formats"), formats}};
}

QVariantMap top(int cID, const QString &title, const QVariantList &children)
{
    return {{QStringLiteral("cID"), cID}, {QStringLiteral("Title"), title}, {QStringLiteral("Children"), children}};
}

// Wraps the values in a Defaults map. Keys that belong to the format itself, such as PixID or
// sameAsSource, must be inserted beside it afterwards.
QVariantMap defaults(const QVariantMap &values)
{
    return {{QStringLiteral("Defaults"), values}};
}

} // namespace

// Returns the shared manager as a plain pointer. Ownership goes to the shared slot, so the caller
// must not delete it.
EncFormatMgr *install(bool customFormatFile)
{
    using FormatsTestSupport::format;
    QVariantMap fixedSize = defaults({{QStringLiteral("VideoWidth"), 1280},
                                      {QStringLiteral("VideoHeight"), 720},
                                      {QStringLiteral("EncAutoFlag"), 124}});
    fixedSize.insert(QStringLiteral("PixID"), QStringLiteral("IconVideo"));
    // One format of another codec, for the search by codec.
    QVariantMap hevc = defaults({{QStringLiteral("VideoWidth"), 1280},
                                 {QStringLiteral("VideoHeight"), 720},
                                 {QStringLiteral("EncAutoFlag"), 124},
                                 {QStringLiteral("VideoFourCC"), QStringLiteral("HEVC")}});
    hevc.insert(QStringLiteral("PixID"), QStringLiteral("IconVideo"));
    // Differs from fixedSize only in its audio codec, so format 54 can be told apart by sound
    // while size and flags stay equal.
    QVariantMap mp3Sound = defaults({{QStringLiteral("VideoWidth"), 1280},
                                     {QStringLiteral("VideoHeight"), 720},
                                     {QStringLiteral("EncAutoFlag"), 124},
                                     {QStringLiteral("AudioFourCC"), QStringLiteral("MP3")}});
    mp3Sound.insert(QStringLiteral("PixID"), QStringLiteral("IconVideo"));
    // The copy is independent once it is changed, so the added key does not reach the other
    // formats that use fixedSize.
    QVariantMap quickTime = fixedSize;
    quickTime.insert(QStringLiteral("QuickTime"), true);
    // Carries no default width or height, and its flag value is 126 where the fixed sizes have
    // 124.
    QVariantMap sameAsSource = defaults({{QStringLiteral("EncAutoFlag"), 126}});
    sameAsSource.insert(QStringLiteral("PixID"), QStringLiteral("IconVideo"));
    sameAsSource.insert(QStringLiteral("sameAsSource"), 1);
    // Video is switched off twice, by DisableVideo on the format and by VideoDisable in its
    // defaults. The mask separates a fixed rate (0, format 60) from an automatic one (64, format
    // 61).
    const auto audio = [](int bitrate, int mask) {
        return QVariantMap {{QStringLiteral("DisableVideo"), true},
                            {QStringLiteral("PixID"), QStringLiteral("IconAudio")},
                            {QStringLiteral("Defaults"),
                             QVariantMap {{QStringLiteral("VideoDisable"), 1},
                                          {QStringLiteral("AudioBitrate"), bitrate},
                                          {QStringLiteral("EncAutoFlag"), mask}}}};
    };
    QVariantMap lossless = audio(0, 64);
    lossless.insert(QStringLiteral("lossless"), 1);

    const QVariantList categories {
        top(7, QStringLiteral("Video"),
            {sub(101, QStringLiteral("MP4"),
                 {format(47, QStringLiteral("HD MP4"), fixedSize), format(48, QStringLiteral("MP4"), sameAsSource)}),
             sub(102, QStringLiteral("MKV"), {format(50, QStringLiteral("MKV"), hevc)}),
             sub(103, QStringLiteral("Empty"), {}),
             sub(104, QStringLiteral("MOV"),
                 {format(54, QStringLiteral("MOV"), mp3Sound), format(55, QStringLiteral("ProRes"), quickTime)})}),
        top(8, QStringLiteral("Audio"),
            {sub(201, QStringLiteral("MP3"),
                 {format(60, QStringLiteral("High Quality"), audio(320000, 0)),
                  format(61, QStringLiteral("Smart"), audio(128000, 64))}),
             sub(202, QStringLiteral("WAV"), {format(62, QStringLiteral("WAV"), lossless)})}),
        top(1, QStringLiteral("Device"),
            {sub(301, QStringLiteral("Apple"),
                 {format(70, QStringLiteral("iPhone"), fixedSize), format(71, QStringLiteral("iPad"), fixedSize)}),
             sub(302, QStringLiteral("Samsung"), {format(72, QStringLiteral("Galaxy Tab"), fixedSize)}),
             sub(303, QStringLiteral("Café"), {format(73, QStringLiteral("Crème Phone"), fixedSize)})}),
        top(5, QStringLiteral("Web"),
            {sub(401, QStringLiteral("YouTube"), {format(80, QStringLiteral("YouTube"), fixedSize)})}),
        top(9, QStringLiteral("Broken"), {}),
    };
    // Both ids must exist in the categories above: 47 is the first MP4 format and 60 the first MP3
    // one.
    const QVariantMap root {{QStringLiteral("Version"), 1},
                            {QStringLiteral("DefaultFormatID"), 47},
                            {QStringLiteral("AudioFallbackFormatID"), 60},
                            {QStringLiteral("Categories"), categories}};
    const QString folder = FormatsTestSupport::catalogueFolder();
    const QString file = folder + QStringLiteral("/Format.pro");
    // The file is written before the manager that receives its path is created.
    PropertyList::write(file, root);
    EncFormatMgr::installSharedManagerForTesting(std::make_unique<EncFormatMgr>(
        file, customFormatFile ? folder + QStringLiteral("/CustomFormat2.pro") : QString()));
    return EncFormatMgr::sharedManager();
}

} // namespace PickerCatalogue
