/*
 * Holds a working copy of one format's parameter record and works out what a settings form shows
 * for it: pop-up titles, selections, open boxes and their texts. Data runs in a loop: build() asks
 * the format for lists that fit the record, fillPopUps() makes titles of them and
 * selectRecordValues() selects the record's values; choose() writes a pick into the record and,
 * where lists may change, apply() runs the loop again. Box texts reach the record only through
 * saveCustomValues(). setFormatItem() has to come first, and confirm() before the edited record is
 * taken.
 */
#include "EncSettingSheetModel.h"

#include "CFFloatFormatter.h"
#include "FormatCategory.h"
#include "FormatterText.h"
#include "FourCC.h"
#include "IM_Logger.h"
#include "Localizer.h"

#include <QLocale>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using List = EncSettingSheetModel::List;

// This localized text doubles as a marker: list entries and titles are compared with it, so it
// must equal the text the format puts in its lists.
QString smartFit()
{
    return Localizer::string(QStringLiteral("Smart Fit"));
}

QString customItem()
{
    return Localizer::string(QStringLiteral("Custom"));
}

// These are the keys of the map the format returns for its lists, so they have to match it
// exactly.
const char *listKey(List list)
{
    switch (list) {
    case List::VideoEncoders:
        return "VideoEncoders";
    case List::Resolution:
        return "Resolution";
    case List::FrameRate:
        return "FrameRate";
    case List::VideoBitrate:
        return "VideoBitrate";
    case List::AudioEncoders:
        return "AudioEncoders";
    case List::SampleRate:
        return "SampleRate";
    case List::AudioBitrate:
        return "AudioBitrate";
    case List::Channel:
        return "Channel";
    }
    return "";
}

// List entries are bare ("30") while pop-up titles carry the unit ("30 fps"). Code that looks up a
// value must use the form that belongs to the side it searches.
QString suffixOf(List list)
{
    switch (list) {
    case List::FrameRate:
        return QStringLiteral(" fps");
    case List::VideoBitrate:
    case List::AudioBitrate:
        return QStringLiteral(" kbps");
    case List::SampleRate:
        return QStringLiteral(" Hz");
    default:
        return {};
    }
}

// The channel counts the channel pop-up names.
const QList<QPair<QString, QString>> &channelNames()
{
    static const QList<QPair<QString, QString>> names {{QStringLiteral("1"), QStringLiteral("Mono")},
                                                       {QStringLiteral("2"), QStringLiteral("Stereo")},
                                                       {QStringLiteral("6"), QStringLiteral("5.1 Surround")}};
    return names;
}

// Gives an empty text for a count without a name, such as "4", which callers take as unsupported.
QString channelTitle(const QString &count)
{
    for (const auto &[n, name] : channelNames())
        if (n == count)
            return Localizer::string(name);
    return {};
}

// The reverse of channelTitle(): it compares localized names, so the title must come from the same
// language. An unknown title gives 0.
int channelCount(const QString &title)
{
    for (const auto &[n, name] : channelNames())
        if (Localizer::string(name) == title)
            return n.toInt();
    return 0;
}

// The leading number of an item title or box value ("29.97 fps" -> 29.97).
double leadingNumber(const QString &text)
{
    int end = 0;
    while (end < text.size() && (text.at(end).isDigit() || text.at(end) == QLatin1Char('.')))
        ++end;
    // Text without a leading number gives 0, and so does one with two dots, because the whole
    // prefix has to convert.
    return text.left(end).toDouble();
}

QString frameRateText(double rate)
{
    // "%g" drops trailing zeroes and keeps six significant digits, so 30.0 reads "30" and 29.97
    // reads "29.97", which lets the text be compared with list entries.
    return QString::asprintf("%g", rate);
}

std::uint32_t maskBit(List list)
{
    switch (list) {
    case List::Resolution:
        return EncAutoBit::Resolution;
    case List::FrameRate:
        return EncAutoBit::FrameRate;
    case List::VideoBitrate:
        return EncAutoBit::VideoBitrate;
    case List::SampleRate:
        return EncAutoBit::SampleRate;
    case List::AudioBitrate:
        return EncAutoBit::AudioBitrate;
    case List::Channel:
        return EncAutoBit::Channels;
    // The encoder lists have no automatic state, hence no bit.
    default:
        return 0;
    }
}

// Where each box keeps its texts in m_boxTexts.
int textIndex(EncSettingSheetModel::Box box, int field)
{
    // The resolution box uses slot 0 for the width and 1 for the height, which moves the others up
    // by one: frame rate 2, video bit rate 3, audio bit rate 4. saveCustomValues() reads these
    // slots by number.
    return box == EncSettingSheetModel::ResolutionBox ? (field == 1 ? 1 : 0) : int(box) + 1;
}

} // namespace

const QList<QPair<QString, int>> &EncSettingSheetModel::profileItems()
{
    static const QList<QPair<QString, int>> items {{QStringLiteral("Auto"), 0},
                                                   {QStringLiteral("Baseline"), 66},
                                                   {QStringLiteral("Main"), 77},
                                                   {QStringLiteral("High"), 100}};
    return items;
}

const QList<QPair<QString, int>> &EncSettingSheetModel::levelItems()
{
    // Each tag is ten times the level, so "4.1" is 41, and 0 stands for "Auto".
    static const QList<QPair<QString, int>> items {{QStringLiteral("Auto"), 0}, {QStringLiteral("3"), 30},
                                                   {QStringLiteral("3.1"), 31}, {QStringLiteral("4"), 40},
                                                   {QStringLiteral("4.1"), 41}, {QStringLiteral("4.2"), 42},
                                                   {QStringLiteral("5"), 50},   {QStringLiteral("5.1"), 51}};
    return items;
}

EncSettingSheetModel::EncSettingSheetModel()
{
    std::memset(&m_param, 0, sizeof m_param);
}

QString EncSettingSheetModel::titleForFormatItem(const FormatItem &format)
{
    if (format.isCustomFormat())
        return format.title();
    const FormatCategoryPtr sub = format.category();
    const QString subTitle = sub ? sub->title() : QString();
    const QString prefix = subTitle + QStringLiteral("-custom");
    // The new number is one above the highest in use, and gaps are not filled: with "MP4-custom0"
    // and "MP4-custom2" present the proposal is "MP4-custom3", with none it is "MP4-custom0".
    qint64 next = 0;
    if (sub) {
        for (const FormatItemPtr &other : sub->formatItems()) {
            if (!other || !other->isCustomFormat() || !other->title().startsWith(prefix))
                continue;
            const qint64 number = FormatterText::leadingDigits(other->title().mid(prefix.size()));
            if (number >= next)
                next = number + 1;
        }
    }
    return QStringLiteral("%1-custom%2").arg(subTitle).arg(next);
}

void EncSettingSheetModel::setFormatItem(const FormatItemPtr &format, const tagEncodeParamEx &param)
{
    if (!format)
        return;
    m_format = format;
    // Edits work on this copy, so the caller's record is untouched if the form is cancelled.
    std::memcpy(&m_param, &param, sizeof m_param);
    m_quality = -1;
    m_proposedTitle = titleForFormatItem(*format);
    // chooseQuality() reads the lists and pop-up titles, so they have to be built before it runs.
    build(false, true);
    if (showsQualityRow())
        chooseQuality(CustomQuality);
    // Built again with a reset, so that boxes and selections reflect the record as the quality
    // choice left it.
    build(false, true);
}

int EncSettingSheetModel::layoutHeight() const
{
    if (isAudioOnly())
        return kAudioLayoutHeight;
    return showsQualityRow() ? kQualityLayoutHeight : kVideoLayoutHeight;
}

int EncSettingSheetModel::windowWidth() const
{
    // The frame-rate box is absent here: opening it alone keeps the narrow width.
    return m_boxOpen[ResolutionBox] || m_boxOpen[VideoBitrateBox] || m_boxOpen[AudioBitrateBox] ? kWideWidth
                                                                                                : kNarrowWidth;
}

bool EncSettingSheetModel::showsProfileLevel() const
{
    // Only the H.264 encoder takes the profile and level the menus offer.
    return m_format && !isAudioOnly() && m_format->hasH264ProfileLevel()
        && FourCCToString(m_param.VideoParam.VideoFourCC) == QLatin1String("H264");
}

QString EncSettingSheetModel::boxText(Box box, int field) const
{
    return m_boxTexts[std::size_t(textIndex(box, field))];
}

QStringList EncSettingSheetModel::listOf(const char *key) const
{
    return m_lists.value(QLatin1String(key)).toStringList();
}

// Read from the pop-up's titles, so the answer is only meaningful after fillPopUps().
bool EncSettingSheetModel::allowsCustom(List list) const
{
    return popUp(list).titles.contains(customItem());
}

void EncSettingSheetModel::build(bool reload, bool resetCustom)
{
    if (!m_format)
        return;
    // The reset comes first because selectRecordValues() below opens boxes again for values the
    // lists lack.
    if (resetCustom) {
        m_boxOpen.fill(false);
        for (QString &text : m_boxTexts)
            text.clear();
    }
    // Reloading discards the edits. It must precede the list request, since the lists depend on
    // the record.
    if (reload)
        m_format->getDefaultSettings(&m_param);
    m_lists = m_format->getSettingsListsWithEncoderParam(&m_param);
    m_videoEncoders = m_lists.value(QStringLiteral("VideoEncoders")).toMap();
    m_audioEncoders = m_lists.value(QStringLiteral("AudioEncoders")).toMap();
    fillPopUps();
    selectRecordValues();
}

void EncSettingSheetModel::fillPopUps()
{
    const auto fill = [this](List list, const QStringList &entries, bool custom) {
        PopUp &p = popUpRef(list);
        p.titles.clear();
        // Filling clears the selection, so each call has to be followed by selectRecordValues()
        // before the form is shown.
        p.selected.clear();
        const QString suffix = suffixOf(list);
        QString previous;
        for (const QString &entry : entries) {
            if (entry == smartFit()) {
                p.titles << entry;
            } else {
                // Empty titles are separators, one after "Smart Fit" and one before "Custom".
                // Entries "Smart Fit", "24" and "30" of the frame rate become "Smart Fit", "", "24
                // fps", "30 fps", "", "Custom".
                if (previous == smartFit())
                    p.titles << QString();
                p.titles << (suffix.isEmpty() ? entry : entry + suffix);
            }
            previous = entry;
        }
        if (custom) {
            if (!p.titles.isEmpty())
                p.titles << QString();
            p.titles << customItem();
        }
    };
    // Encoders in the format's own order (the catalogue lists the usual one first).
    const auto encoderNames = [](const QStringList &codes, const QVariantMap &names) {
        QStringList out;
        // A code for which the lists hold no name is left out, so the pop-up offers only encoders
        // choose() can find again.
        for (const QString &code : codes)
            if (names.contains(code))
                out << names.value(code).toString();
        return out;
    };
    const auto flag = [this](const char *key) { return m_lists.value(QLatin1String(key)).toBool(); };
    fill(List::VideoEncoders, encoderNames(m_format->getVideoEncList(), m_videoEncoders), false);
    fill(List::Resolution, listOf("Resolution"), flag("customResolution"));
    fill(List::FrameRate, listOf("FrameRate"), flag("customFrameRate"));
    fill(List::VideoBitrate, listOf("VideoBitrate"), flag("customVideoBitrate"));
    fill(List::AudioEncoders, encoderNames(m_format->getAudioEncList(), m_audioEncoders), false);
    fill(List::SampleRate, listOf("SampleRate"), false);
    fill(List::AudioBitrate, listOf("AudioBitrate"), flag("customAudioBitrate"));
    QStringList channels;
    // The format lists channel counts, but the pop-up shows names; a count without a name is
    // dropped.
    for (const QString &entry : listOf("Channel")) {
        if (entry == smartFit())
            channels << entry;
        else if (const QString name = channelTitle(entry); !name.isEmpty())
            channels << name;
    }
    fill(List::Channel, channels, false);
}

void EncSettingSheetModel::select(List list, const QString &title)
{
    PopUp &p = popUpRef(list);
    // A title the pop-up lacks clears the selection. The empty title is refused separately because
    // separators would match it.
    p.selected = !title.isEmpty() && p.titles.contains(title) ? title : QString();
}

// A value that the list does not offer is custom: it shows in the box beside the pop-up, which opens
// only where the pop-up has a "Custom" item (elsewhere the box's value would never count).
void EncSettingSheetModel::selectRecordValues()
{
    auto &v = m_param.VideoParam;
    auto &a = m_param.AudioParam;
    const auto isAuto = [this](std::uint32_t bit) { return IsAutomaticOfEncParam(&m_param, bit); };
    // Here value is the bare text compared with the list and shown is the pop-up title. With 24
    // and 30 listed, a rate of 25 opens the box with "25" and selects "Custom"; without a "Custom"
    // item the box closes and nothing is selected, as "25 fps" is no title. The automatic flag
    // goes before both.
    const auto pick = [this](List list, Box box, const QString &value, const QString &shown, bool automatic) {
        if (automatic) {
            closeBox(box);
            select(list, smartFit());
        } else if (!listOf(listKey(list)).contains(value) && allowsCustom(list)) {
            openBox(box, shown);
            select(list, customItem());
        } else {
            closeBox(box);
            select(list, shown);
        }
    };

    if (m_param.VideoDisable == 0) {
        select(List::VideoEncoders, m_videoEncoders.value(FourCCToString(v.VideoFourCC)).toString());
        const QString size = QStringLiteral("%1*%2").arg(v.VideoWidth).arg(v.VideoHeight);
        // A size with a zero side is passed as a null text, so the box may open but its texts are
        // not overwritten with zeroes.
        pick(List::Resolution, ResolutionBox, size, v.VideoWidth > 0 && v.VideoHeight > 0 ? size : QString(),
             isAuto(EncAutoBit::Resolution));
        const QString rate = frameRateText(v.VideoFramerate);
        pick(List::FrameRate, FrameRateBox, rate, v.VideoFramerate > 0 ? rate + QStringLiteral(" fps") : QString(),
             isAuto(EncAutoBit::FrameRate));
        // The record counts in bits per second and the list in thousands; the division cuts, so
        // 1500500 is looked up as "1500".
        const QString kbps = QString::number(v.VideoBitrate / 1000);
        pick(List::VideoBitrate, VideoBitrateBox, kbps,
             v.VideoBitrate >= 1000 ? kbps + QStringLiteral(" kbps") : QString(), isAuto(EncAutoBit::VideoBitrate));
    }

    const QString audioName = m_audioEncoders.value(FourCCToString(a.AudioFourCC)).toString();
    const PopUp &encoders = popUp(List::AudioEncoders);
    // If the record's audio codec has no title here, the first encoder is shown as selected; the
    // record itself is not changed by this.
    select(List::AudioEncoders,
           encoders.titles.contains(audioName) || encoders.titles.isEmpty() ? audioName : encoders.titles.first());

    // A codec or container that takes one channel count only: the record follows it.
    QStringList counts;
    for (const QString &entry : listOf("Channel"))
        if (entry != smartFit())
            counts << entry;
    // Besides selecting, this writes to the record, but only if the list is a single count without
    // "Smart Fit".
    if (listOf("Channel").size() == 1 && counts.size() == 1 && counts.first().toInt() != a.AudioChnanel)
        a.AudioChnanel = counts.first().toInt();
    m_channelUnknown = false;
    if (isAuto(EncAutoBit::Channels)) {
        select(List::Channel, smartFit());
    } else if (const QString name = channelTitle(QString::number(a.AudioChnanel)); !name.isEmpty()) {
        select(List::Channel, name);
    } else {
        // No channel title is selected in this case, since fillPopUps() has cleared the selection.
        m_channelUnknown = true;
        IM_Logger::error(QStringLiteral("error: audio channel is not in {1,2,6}"));
    }

    // The sample rate has no box, so a rate missing from the list simply leaves nothing selected.
    select(List::SampleRate,
           isAuto(EncAutoBit::SampleRate) ? smartFit() : QStringLiteral("%1 Hz").arg(a.AudioSampleRate));

    const QString audioKbps = QString::number(a.AudioBitrate / 1000);
    pick(List::AudioBitrate, AudioBitrateBox, audioKbps,
         a.AudioBitrate >= 1000 ? audioKbps + QStringLiteral(" kbps") : QString(), isAuto(EncAutoBit::AudioBitrate));
}

void EncSettingSheetModel::openBox(Box box, const QString &value)
{
    m_boxOpen[box] = true;
    // A null value opens the box and keeps its texts, which is how choose() shows a box it has
    // just emptied.
    if (value.isNull())
        return;
    if (box == ResolutionBox) {
        const QStringList parts = value.split(QLatin1Char('*'));
        if (parts.size() == 2) {
            m_boxTexts[0] = QString::number(parts.at(0).toInt());
            m_boxTexts[1] = QString::number(parts.at(1).toInt());
        }
        return;
    }
    // Strips the unit: "1500 kbps" is kept as "1500" and "29.97 fps" as "29.97".
    const double number = leadingNumber(value);
    m_boxTexts[std::size_t(textIndex(box, 0))]
        = box == FrameRateBox ? frameRateText(number) : QString::number(qint64(number));
}

void EncSettingSheetModel::closeBox(Box box)
{
    // The text stays in its slot; saveCustomValues() ignores it while the box is closed.
    m_boxOpen[box] = false;
}

void EncSettingSheetModel::choose(List list, const QString &title)
{
    if (!m_format)
        return;
    auto &v = m_param.VideoParam;
    auto &a = m_param.AudioParam;
    if (list == List::VideoEncoders || list == List::AudioEncoders) {
        const bool video = list == List::VideoEncoders;
        const QVariantMap &names = video ? m_videoEncoders : m_audioEncoders;
        const QStringList codes = video ? m_format->getVideoEncList() : m_format->getAudioEncList();
        // The title is traced back to its code through the names map; if two codes share a title,
        // the first in the format's order is taken.
        for (const QString &code : codes) {
            if (names.value(code).toString() != title)
                continue;
            select(list, title);
            std::uint32_t &field = video ? v.VideoFourCC : a.AudioFourCC;
            // Only a real change of codec rebuilds the lists; choosing the same encoder again just
            // confirms the selection.
            if (StringToFourCC(code) != field) {
                field = StringToFourCC(code);
                apply(video ? 0 : 4);
            }
            return;
        }
        return;
    }

    const bool isSmartFit = title == smartFit();
    const bool isCustom = title == customItem() && allowsCustom(list);
    // Separators are empty titles that the pop-up does contain, so they need their own test.
    if (!popUp(list).titles.contains(title) || title.isEmpty())
        return;
    // The flag is cleared for "Custom" as well as for a listed value, so a later build no longer
    // shows "Smart Fit". The encoder lists, which have no bit, have returned by now.
    SetAutomaticOfEncParam(&m_param, maskBit(list), isSmartFit);
    select(list, title);

    Box box = ResolutionBox;
    bool hasBox = true;
    switch (list) {
    case List::Resolution:
        box = ResolutionBox;
        break;
    case List::FrameRate:
        box = FrameRateBox;
        break;
    case List::VideoBitrate:
        box = VideoBitrateBox;
        break;
    case List::AudioBitrate:
        box = AudioBitrateBox;
        break;
    default:
        hasBox = false;
    }
    // The record keeps its old number, but the flag marks the field as automatic, so no rebuild is
    // done here.
    if (isSmartFit) {
        if (hasBox)
            closeBox(box);
        return;
    }
    if (isCustom) {
        if (hasBox) {
            // "Custom" starts with an empty box. The record keeps its last value until a text
            // within the limits is saved by saveCustomValues().
            m_boxTexts[std::size_t(textIndex(box, 0))].clear();
            if (box == ResolutionBox)
                m_boxTexts[1].clear();
            openBox(box, QString());
        }
        return;
    }
    // With the box closed and "Custom" no longer selected, the saving step in apply() cannot put
    // an old box text over the value set below.
    if (hasBox)
        closeBox(box);

    switch (list) {
    case List::Resolution: {
        const QStringList parts = title.split(QLatin1Char('*'));
        if (parts.size() != 2)
            return;
        v.VideoWidth = parts.at(0).toInt();
        v.VideoHeight = parts.at(1).toInt();
        apply(1);
        break;
    }
    case List::FrameRate:
        v.VideoFramerate = leadingNumber(title);
        apply(2);
        break;
    case List::VideoBitrate:
        // Titles are in kbps and the record in bits per second: "1500 kbps" is stored as 1500000.
        v.VideoBitrate = int(leadingNumber(title)) * 1000;
        apply(3);
        break;
    case List::Channel:
        a.AudioChnanel = channelCount(title);
        apply(5);
        break;
    case List::SampleRate:
        a.AudioSampleRate = int(leadingNumber(title));
        apply(6);
        break;
    case List::AudioBitrate:
        a.AudioBitrate = int(leadingNumber(title)) * 1000;
        apply(7);
        break;
    default:
        break;
    }
}

// Rebuilds everything after one field has changed. The type tells the format which one: 0 video
// encoder, 1 resolution, 2 frame rate, 3 video bit rate, 4 audio encoder, 5 channels, 6 sample
// rate, 7 audio bit rate.
void EncSettingSheetModel::apply(int changeType)
{
    m_format->setChangeItemType(changeType);
    // Must run before fillPopUps(), which clears the selections that tell whether a box counts.
    saveCustomValues();
    m_lists = m_format->getSettingsListsWithEncoderParam(&m_param);
    m_videoEncoders = m_lists.value(QStringLiteral("VideoEncoders")).toMap();
    m_audioEncoders = m_lists.value(QStringLiteral("AudioEncoders")).toMap();
    fillPopUps();
    conformToLists();
    // conformToLists() may have changed the record, so lists and selections are made once more;
    // box texts are kept.
    build(false, false);
}

// After a change of encoder the lists follow the new encoder; a value the new encoder does not take
// moves to the nearest one it offers, where the pop-up has no "Custom" item to keep it in. Values that
// follow the source (or are 0, "as the source") stay.
void EncSettingSheetModel::conformToLists()
{
    auto &v = m_param.VideoParam;
    auto &a = m_param.AudioParam;
    const auto entries = [this](List list) {
        QStringList out;
        for (const QString &entry : listOf(listKey(list)))
            if (entry != smartFit())
                out << entry;
        return out;
    };
    // The current value is given as a bare list text. An empty list leaves the value alone, as
    // there is nothing to move to.
    const auto needsValue = [&](List list, const QString &current, bool zero) {
        return !zero && !IsAutomaticOfEncParam(&m_param, maskBit(list)) && !allowsCustom(list)
            && !entries(list).isEmpty() && !entries(list).contains(current);
    };
    const auto nearest = [&](List list, double value) {
        double best = 0;
        double distance = std::numeric_limits<double>::max();
        for (const QString &entry : entries(list)) {
            const double candidate = entry.toDouble();
            // The strict comparison lets the earlier entry win a tie: 27 between 24 and 30 gives
            // 24. For 44100 with 32000 and 48000 offered, the distances are 12100 and 3900, so
            // 48000 is taken.
            if (std::fabs(candidate - value) < distance) {
                distance = std::fabs(candidate - value);
                best = candidate;
            }
        }
        return best;
    };

    if (m_param.VideoDisable == 0) {
        const QString size = QStringLiteral("%1*%2").arg(v.VideoWidth).arg(v.VideoHeight);
        if (needsValue(List::Resolution, size, v.VideoWidth <= 0 || v.VideoHeight <= 0)) {
            double distance = std::numeric_limits<double>::max();
            for (const QString &entry : entries(List::Resolution)) {
                const QStringList parts = entry.split(QLatin1Char('*'));
                if (parts.size() != 2)
                    continue;
                const int w = parts.at(0).toInt();
                const int h = parts.at(1).toInt();
                const double d = std::hypot(double(w - v.VideoWidth), double(h - v.VideoHeight));
                if (d < distance) {
                    distance = d;
                    v.VideoWidth = w;
                    v.VideoHeight = h;
                }
            }
        }
        if (needsValue(List::FrameRate, frameRateText(v.VideoFramerate), v.VideoFramerate <= 0))
            v.VideoFramerate = nearest(List::FrameRate, v.VideoFramerate);
        // Compared in kbps, the unit of the list, and multiplied back for the record.
        if (needsValue(List::VideoBitrate, QString::number(v.VideoBitrate / 1000), v.VideoBitrate <= 0))
            v.VideoBitrate = int(nearest(List::VideoBitrate, v.VideoBitrate / 1000.0)) * 1000;
    }
    if (needsValue(List::SampleRate, QString::number(a.AudioSampleRate), a.AudioSampleRate <= 0))
        a.AudioSampleRate = int(nearest(List::SampleRate, a.AudioSampleRate));
    if (needsValue(List::Channel, QString::number(a.AudioChnanel), a.AudioChnanel <= 0))
        a.AudioChnanel = int(nearest(List::Channel, a.AudioChnanel));
    if (needsValue(List::AudioBitrate, QString::number(a.AudioBitrate / 1000), a.AudioBitrate <= 0))
        a.AudioBitrate = int(nearest(List::AudioBitrate, a.AudioBitrate / 1000.0)) * 1000;
}

void EncSettingSheetModel::chooseQuality(int tag)
{
    if (!m_format)
        return;
    m_quality = tag;
    QStringList numbers;
    const QLocale locale;
    for (const QString &entry : listOf("VideoBitrate")) {
        bool ok = false;
        locale.toDouble(entry, &ok);
        // Only entries that read as numbers remain, which takes out "Smart Fit".
        if (ok)
            numbers << entry;
    }
    // High quality takes the last number and small size the first, which relies on the list
    // rising: from 500, 1500 and 4000 they pick "4000 kbps" and "500 kbps". The custom tag takes
    // the format's own rate; other tags, or a list without numbers, leave "Smart Fit".
    QString choice = smartFit();
    if (tag == HighQuality && !numbers.isEmpty())
        choice = numbers.last() + QStringLiteral(" kbps");
    else if (tag == SmallSize && !numbers.isEmpty())
        choice = numbers.first() + QStringLiteral(" kbps");
    else if (tag == CustomQuality)
        choice = QStringLiteral("%1 kbps").arg(m_format->videoBitrate() / 1000);
    // If the pop-up lacks the choice the record stays as it was, though m_quality already holds
    // the tag.
    if (m_param.VideoDisable == 0 && popUp(List::VideoBitrate).titles.contains(choice))
        choose(List::VideoBitrate, choice);
}

void EncSettingSheetModel::setBoxText(Box box, int field, const QString &text)
{
    // Stored unchecked; limits are applied by finishedBoxText() and the thresholds in
    // saveCustomValues().
    m_boxTexts[std::size_t(textIndex(box, field))] = text;
}

CFIntegerFormatter EncSettingSheetModel::widthFormatter() const
{
    CFIntegerFormatter f;
    const bool large = m_format && (m_format->isQuickTimeFormat() || m_format->isVR() || m_format->isOpen4K());
    // This minimum, like the 96 for the height, is repeated as a threshold in saveCustomValues(),
    // so the two places have to change together.
    f.setMinMumValue(128);
    f.setMaxMumValue(large ? 4096 : 2000);
    return f;
}

CFIntegerFormatter EncSettingSheetModel::heightFormatter() const
{
    CFIntegerFormatter f;
    f.setMinMumValue(96);
    int max = 2000;
    // The order of the tests decides when several apply: a format that is both 4K and VR gets
    // 3072, not 4096.
    if (m_format && m_format->isOpen4K())
        max = 3072;
    else if (m_format && m_format->isVR())
        max = 4096;
    else if (m_format && m_format->isQuickTimeFormat())
        max = 3072;
    f.setMaxMumValue(max);
    return f;
}

// Brings a typed text within the limits of its box, or gives an empty text if it holds no usable
// number. A frame rate of "75" becomes "60", a bit rate of "32" becomes "64", and "0" becomes
// empty.
QString EncSettingSheetModel::finishedBoxText(Box box, int field, const QString &text) const
{
    QVariant value;
    if (box == FrameRateBox) {
        CFFloatFormatter f;
        f.setMinMumFloatValue(1.0f);
        f.setMaxMumFloatValue(60.0f);
        value = f.objectValueForString(text);
        return value.isValid() ? frameRateText(double(value.toFloat())) : QString();
    }
    CFIntegerFormatter f;
    if (box == ResolutionBox) {
        f = field == 1 ? heightFormatter() : widthFormatter();
    } else {
        f.setMinMumValue(64);
        f.setMaxMumValue(128000);
    }
    return f.stringForObjectValue(f.objectValueForString(text));
}

bool EncSettingSheetModel::isPartialBoxTextValid(Box box, int field, const QString &text) const
{
    Q_UNUSED(field);
    // Default formatters are enough here, because the typing rule does not look at the bounds.
    if (box == FrameRateBox)
        return CFFloatFormatter().isPartialStringValid(text);
    return CFIntegerFormatter().isPartialStringValid(text);
}

void EncSettingSheetModel::setAudioEnabled(bool enabled)
{
    m_param.AudioDisable = enabled ? 0 : -1;
}

void EncSettingSheetModel::setProfileTag(int tag)
{
    // Ignored while the profile and level are not offered, so a tag cannot end up in the record of
    // another codec.
    if (showsProfileLevel())
        m_param.VideoParam.CodecParam.Profile = tag;
}

void EncSettingSheetModel::setLevelTag(int tag)
{
    if (showsProfileLevel())
        m_param.VideoParam.CodecParam.Level = tag;
}

void EncSettingSheetModel::resetToDefaults()
{
    // Loads the format's defaults and empties the boxes; the quality tag is not touched.
    build(true, true);
}

void EncSettingSheetModel::saveCustomValues()
{
    auto &v = m_param.VideoParam;
    auto &a = m_param.AudioParam;
    // A text counts only with its box open and "Custom" selected; either alone may be left over
    // from an earlier choice.
    const auto counts = [this](Box box, List list) { return m_boxOpen[box] && popUp(list).selected == customItem(); };
    if (counts(ResolutionBox, List::Resolution)) {
        // Width and height are judged separately. A half-typed "12" or an empty text stays below
        // the threshold and leaves the record's value in place.
        if (const int w = m_boxTexts[0].toInt(); w >= 128)
            v.VideoWidth = w;
        if (const int h = m_boxTexts[1].toInt(); h >= 96)
            v.VideoHeight = h;
    }
    if (counts(FrameRateBox, List::FrameRate)) {
        if (const double rate = m_boxTexts[2].toDouble(); rate >= 1.0)
            v.VideoFramerate = rate;
    }
    if (counts(VideoBitrateBox, List::VideoBitrate)) {
        // Multiplied in 64 bits and capped, as 3000000 kbps would be 3000000000 and exceed a
        // 32-bit int.
        if (const qint64 kbps = m_boxTexts[3].toLongLong(); kbps >= 64)
            v.VideoBitrate = int(std::min<qint64>(kbps * 1000, std::numeric_limits<std::int32_t>::max()));
    }
    if (counts(AudioBitrateBox, List::AudioBitrate)) {
        if (const qint64 kbps = m_boxTexts[4].toLongLong(); kbps >= 64)
            a.AudioBitrate = int(std::min<qint64>(kbps * 1000, std::numeric_limits<std::int32_t>::max()));
    }
}

void EncSettingSheetModel::confirm()
{
    // A value still being typed counts, within its limits.
    for (const auto &[box, field] :
         {std::pair {ResolutionBox, 0}, std::pair {ResolutionBox, 1}, std::pair {FrameRateBox, 0},
          std::pair {VideoBitrateBox, 0}, std::pair {AudioBitrateBox, 0}}) {
        if (m_boxOpen[box])
            setBoxText(box, field, finishedBoxText(box, field, boxText(box, field)));
    }
    // Saved after the texts are finished: a width of "5" has become "128" by now and passes the
    // threshold, where the raw text would have been ignored.
    saveCustomValues();
    auto &v = m_param.VideoParam;
    // Odd sizes go up to the next even number, 853 to 854, and 0 stays 0. The upper limits of both
    // boxes are even, so this does not push a typed size past them.
    if (v.VideoWidth > 0 && v.VideoWidth % 2)
        ++v.VideoWidth;
    if (v.VideoHeight > 0 && v.VideoHeight % 2)
        ++v.VideoHeight;
}
