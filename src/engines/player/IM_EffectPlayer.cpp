/*
 * Writes edits into the shared media item and works out the display geometry, leaving the playing
 * to a subclass. An edit setter returns early without an item, checks or clamps its argument where
 * needed, writes the record and then calls applyEdit() with the kind of change, so the record is
 * current when the subclass acts on it. Reports are queued and look up their delegates on
 * delivery. Players hold raw delegate pointers and delegates hold a list of players, so whichever
 * side is destroyed first clears the link on the other.
 */
#include "IM_EffectPlayer.h"

#include "EditFilterBuilder.h"
#include "EffectPlayerGeometry.h"
#include "IM_EffectPlayerDelegate.h"
#include "IM_EffectPlayerLoadDelegate.h"
#include "RotationEdits.h"
#include "WideString.h"
#include "tagEncodeParamEx.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace {

// The vertical place of a fresh item's external subtitle, percent of the picture height.
constexpr float kDefaultSubtitleHeightPercent = 5.0f;

} // namespace

IM_EffectPlayerDelegate::~IM_EffectPlayerDelegate()
{
    for (const QPointer<IM_EffectPlayer> &player : std::as_const(m_players)) {
        if (!player)
            continue;
        // Both slots are tested separately because one object may fill both while the player is
        // listed only once.
        if (player->m_delegate == this)
            player->m_delegate = nullptr;
        if (player->m_effectDelegate == this)
            player->m_effectDelegate = nullptr;
    }
}

IM_EffectPlayerLoadDelegate::~IM_EffectPlayerLoadDelegate()
{
    for (const QPointer<IM_EffectPlayer> &player : std::as_const(m_players)) {
        if (player && player->m_loadDelegate == this)
            player->m_loadDelegate = nullptr;
    }
}

IM_EffectPlayer::IM_EffectPlayer(const QSize &outputViewSize, const QSize &sourceViewSize, QObject *parent)
    : QObject(parent)
    , m_outputViewSize(outputViewSize)
    , m_sourceViewSize(sourceViewSize)
{
}

IM_EffectPlayer::~IM_EffectPlayer()
{
    // Each call takes this player off a delegate's list. A delegate set in both playback slots
    // stays listed after the first call and is released by the second.
    setDelegate(nullptr);
    setEffectDelegate(nullptr);
    setLoadDelegate(nullptr);
}

// The slot is changed first, so stillAttached(old) sees the new state: the old delegate loses this
// player only when no other slot holds it. With one object in both slots, clearing one keeps it
// listed. Setting the same delegate again changes nothing, and the contains() test keeps the list
// free of duplicates.
template<typename Delegate> void IM_EffectPlayer::attach(Delegate *&slot, Delegate *delegate)
{
    Delegate *old = slot;
    slot = delegate;
    if (old && !stillAttached(old))
        old->m_players.removeAll(this);
    if (delegate && !delegate->m_players.contains(this))
        delegate->m_players.append(this);
}

// The overloads let attach() pick the slots by delegate type: a playback delegate can sit in two,
// a load delegate in one.
bool IM_EffectPlayer::stillAttached(const IM_EffectPlayerDelegate *delegate) const
{
    return delegate == m_delegate || delegate == m_effectDelegate;
}

bool IM_EffectPlayer::stillAttached(const IM_EffectPlayerLoadDelegate *delegate) const
{
    return delegate == m_loadDelegate;
}

void IM_EffectPlayer::setDelegate(IM_EffectPlayerDelegate *delegate)
{
    attach(m_delegate, delegate);
}

void IM_EffectPlayer::setEffectDelegate(IM_EffectPlayerDelegate *delegate)
{
    attach(m_effectDelegate, delegate);
}

void IM_EffectPlayer::setLoadDelegate(IM_EffectPlayerLoadDelegate *delegate)
{
    attach(m_loadDelegate, delegate);
}

// Queued with the player as context, so Qt drops the call if the player is destroyed before
// delivery. An object in both slots is told once, through the first.
void IM_EffectPlayer::report(void (IM_EffectPlayerDelegate::*message)(IM_EffectPlayer &))
{
    // The delegates are read when the report is delivered, so one cleared in between is not told.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            IM_EffectPlayerDelegate *first = m_delegate;
            IM_EffectPlayerDelegate *second = m_effectDelegate;
            if (first)
                (first->*message)(*this);
            // The first delegate may have cleared or replaced the second one.
            if (m_effectDelegate == second && second && second != first)
                (second->*message)(*this);
        },
        Qt::QueuedConnection);
}

void IM_EffectPlayer::reportStartPlay()
{
    report(&IM_EffectPlayerDelegate::playerDidStartPlay);
}

void IM_EffectPlayer::reportProgress()
{
    report(&IM_EffectPlayerDelegate::playerDidChangedProgress);
}

void IM_EffectPlayer::reportStop()
{
    report(&IM_EffectPlayerDelegate::playerDidStop);
}

// The error text is captured by value because it must outlive the call, while the delegate is read
// on delivery.
void IM_EffectPlayer::reportLoad(const QString &error)
{
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            if (m_loadDelegate)
                m_loadDelegate->playerDidLoadFile(*this, error);
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------------
// Geometry

void IM_EffectPlayer::setViewSize(int picture, const QSize &size)
{
    (picture == SourcePicture ? m_sourceViewSize : m_outputViewSize) = size;
}

QSize IM_EffectPlayer::sourcePictureSize() const
{
    if (!m_item)
        return {};
    return QSize(m_item->width(), m_item->height());
}

QSize IM_EffectPlayer::outputPictureSize() const
{
    if (!m_item)
        return {};
    const tagEncodeParamEx *param = m_item->encodeParam();
    const QSize chosen(param->VideoParam.VideoWidth, param->VideoParam.VideoHeight);
    // Both sides must be positive for the chosen size to count: 1280 by 0 falls back to the
    // automatic size.
    if (chosen.width() > 0 && chosen.height() > 0)
        return chosen;
    return EditFilterBuilder::automaticOutputSize(*m_item);
}

tagRECT IM_EffectPlayer::getImageDisplayRegion(int picture) const
{
    // An item without video yields the empty rectangle whatever its recorded sizes are.
    if (!m_item || !m_item->hasVideo())
        return tagRECT {};
    if (picture == SourcePicture)
        return EffectPlayerGeometry::displayRegion(m_sourceViewSize, sourcePictureSize());
    return EffectPlayerGeometry::displayRegion(m_outputViewSize, outputPictureSize());
}

QRect IM_EffectPlayer::watermarkArea() const
{
    if (!m_item)
        return {};
    return EditFilterBuilder::pictureArea(*m_item, outputPictureSize());
}

int IM_EffectPlayer::watermarkTextPixels() const
{
    return m_item ? EditFilterBuilder::watermarkTextPixels(*m_item, outputPictureSize()) : 0;
}

tagRECT IM_EffectPlayer::rcWatermarkRealRect() const
{
    if (!m_item)
        return tagRECT {};
    const QRect area = watermarkArea();
    // The stored fractions refer to the picture area, not the whole output, so the result is
    // shifted by the area's origin. With the area starting at y 60, a top of 10 inside it becomes
    // 70.
    tagRECT rect = EffectPlayerGeometry::watermarkPixelRect(m_item->watermarkEffect().position, area.size());
    rect.left += area.x();
    rect.right += area.x();
    rect.top += area.y();
    rect.bottom += area.y();
    return rect;
}

bool IM_EffectPlayer::setCropRect(const tagRECT &rect)
{
    if (!m_item)
        return false;
    // Clamped against the source size, since the crop is kept in source pixels. The record is
    // written only after this succeeds, so a refusal leaves the old crop in place.
    const std::optional<tagRECT> inside = EffectPlayerGeometry::clampedCropRect(rect, sourcePictureSize());
    if (!inside)
        return false;
    m_item->cropRect() = *inside;
    applyEdit(Edit::Picture);
    return true;
}

bool IM_EffectPlayer::setWatermarkRect(const tagRECT &rect)
{
    if (!m_item)
        return false;
    const QRect area = watermarkArea();
    // The reverse of the shift in rcWatermarkRealRect(): with the area starting at y 60, an output
    // top of 70 becomes 10. Both must use the same area, or a rectangle read and written back
    // would drift.
    const tagRECT inArea {rect.left - area.x(), rect.top - area.y(), rect.right - area.x(), rect.bottom - area.y()};
    const std::optional<tagFRECT> position = EffectPlayerGeometry::watermarkPosition(inArea, area.size());
    if (!position)
        return false;
    m_item->watermarkEffect().position = *position;
    applyEdit(Edit::Picture);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Picture

namespace {

// Works on a copy of the rotation record and hands it back through the item's setter. The caller
// must have checked the item and calls applyEdit() itself.
void changeRotation(IM_MediaItem &item, void (*operation)(tagRotationData &))
{
    tagRotationData rotation = item.rotation();
    operation(rotation);
    item.setRotation(rotation);
}

} // namespace

void IM_EffectPlayer::rotateLeft()
{
    if (!m_item)
        return;
    changeRotation(*m_item, &RotationEdits::turnClockwise);
    applyEdit(Edit::Picture);
}

void IM_EffectPlayer::rotateRight()
{
    if (!m_item)
        return;
    changeRotation(*m_item, &RotationEdits::turnAnticlockwise);
    applyEdit(Edit::Picture);
}

void IM_EffectPlayer::flipHorizontal()
{
    if (!m_item)
        return;
    changeRotation(*m_item, &RotationEdits::flipHorizontal);
    applyEdit(Edit::Picture);
}

void IM_EffectPlayer::flipVertical()
{
    if (!m_item)
        return;
    changeRotation(*m_item, &RotationEdits::flipVertical);
    applyEdit(Edit::Picture);
}

void IM_EffectPlayer::resetRotation()
{
    if (!m_item)
        return;
    changeRotation(*m_item, &RotationEdits::resetRotation);
    applyEdit(Edit::Picture);
}

void IM_EffectPlayer::setDisplayResizeMethod(int mode)
{
    if (!m_item || mode < 0 || mode > 5)
        return;
    m_item->setImageResizeModel(mode);
    applyEdit(Edit::Picture);
}

void IM_EffectPlayer::setBrightness(int value)
{
    if (!m_item)
        return;
    // Stored as given, with no range check here. Contrast and saturation are treated alike, and
    // all three report Edit::Colour, not Edit::Picture.
    m_item->effect().brightness = value;
    applyEdit(Edit::Colour);
}

void IM_EffectPlayer::setContrast(int value)
{
    if (!m_item)
        return;
    m_item->effect().contrast = value;
    applyEdit(Edit::Colour);
}

void IM_EffectPlayer::setSaturation(int value)
{
    if (!m_item)
        return;
    m_item->effect().saturation = value;
    applyEdit(Edit::Colour);
}

void IM_EffectPlayer::setVideoEnchance(bool enhance)
{
    if (!m_item)
        return;
    m_item->effect().enhance = enhance ? 1 : 0;
    applyEdit(Edit::Picture);
}

void IM_EffectPlayer::setDeintelaceStyle(int style)
{
    if (!m_item)
        return;
    m_item->effect().deinterlace = style;
    applyEdit(Edit::Picture);
}

bool IM_EffectPlayer::setVideoEffectGUID(const QString &guid)
{
    // The text is converted straight into the item's record, so the item must be tested first; the
    // && order ensures that.
    if (!m_item || !StringToWChar(guid, m_item->effect().filterGuid))
        return false;
    applyEdit(Edit::Picture);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Watermark

void IM_EffectPlayer::setEnableWatermark(bool enable)
{
    if (!m_item)
        return;
    m_item->setEnableWatermark(enable);
    applyEdit(Edit::Picture);
}

void IM_EffectPlayer::setWatermarkType(int type)
{
    if (!m_item || type < 0 || type > 2)
        return;
    // Type 0 also clears the image flag, so the previous choice of image is not remembered when
    // the watermark is switched off this way.
    m_item->setEnableWatermark(type != 0);
    m_item->setUseImageWatermark(type == 1);
    applyEdit(Edit::Picture);
}

bool IM_EffectPlayer::setWatermarkImagePath(const QString &path)
{
    // A refusal by the item returns before applyEdit(), so the output is not updated. The text and
    // font name setters follow the same pattern.
    if (!m_item || !m_item->setWatermarkImagePath(path))
        return false;
    applyEdit(Edit::Picture);
    return true;
}

void IM_EffectPlayer::setWatermarkOpacity(int percent)
{
    if (!m_item)
        return;
    m_item->setWatermarkOpacity(std::clamp(percent, 0, 100));
    applyEdit(Edit::Picture);
}

bool IM_EffectPlayer::setTextContent(const QString &text)
{
    if (!m_item || !m_item->setWatermarkText(text))
        return false;
    applyEdit(Edit::Picture);
    return true;
}

bool IM_EffectPlayer::setTextFont(const QString &fontName)
{
    if (!m_item || !m_item->setWatermarkTextFontName(fontName))
        return false;
    applyEdit(Edit::Picture);
    return true;
}

void IM_EffectPlayer::setTextFontSize(int points)
{
    if (!m_item)
        return;
    // Zero and negative sizes become 1.
    m_item->setWatermarkTextFontSize(std::max(1, points));
    applyEdit(Edit::Picture);
}

void IM_EffectPlayer::setTextFontColor(const RGBCOLOR &color)
{
    if (!m_item)
        return;
    m_item->setWatermarkTextColor(color);
    applyEdit(Edit::Picture);
}

// ---------------------------------------------------------------------------------------------------
// Subtitles

void IM_EffectPlayer::changeSubtitleStream(int index)
{
    setInternalSubtitleIndex(index);
}

void IM_EffectPlayer::setInternalSubtitleIndex(int index)
{
    if (!m_item)
        return;
    m_item->setIndexOfSelectedSubtitle(index);
    // The index is read back from the item, so what it actually holds decides. A negative one
    // leaves the external subtitle flag as it was.
    if (m_item->indexOfSelectedSubtitle() >= 0)
        m_item->setUseExternalSubtitle(false);
    applyEdit(Edit::Picture);
}

void IM_EffectPlayer::setExternalSubtitleIndex(int index)
{
    if (!m_item)
        return;
    const QStringList &paths = m_item->externalSubtitlePathArray();
    // The range test must come before paths.at(), which requires a valid index. The path is set
    // before the flags, so a path the item refuses takes the same branch as -1.
    if (index >= 0 && index < paths.size() && m_item->setExternalSubtitlePath(paths.at(index))) {
        m_item->setExternalSubtitlePathIndexInArray(index);
        m_item->setUseExternalSubtitle(true);
        m_item->setIndexOfSelectedSubtitle(-1);
    } else {
        // Turning the external file off does not touch the selected embedded stream.
        m_item->setUseExternalSubtitle(false);
        m_item->setExternalSubtitlePathIndexInArray(-1);
    }
    applyEdit(Edit::Picture);
}

bool IM_EffectPlayer::setExternalSubtitleFont(const QString &fontName)
{
    if (!m_item || !m_item->setExternalSubtitleFontName(fontName))
        return false;
    applyEdit(Edit::Picture);
    return true;
}

void IM_EffectPlayer::setExternalSubtitleFontSize(int points)
{
    if (!m_item)
        return;
    m_item->setExternalSubtitleFontSize(std::max(1, points));
    applyEdit(Edit::Picture);
}

void IM_EffectPlayer::setExternalSubtitleFontColor(const RGBCOLOR &color)
{
    if (!m_item)
        return;
    m_item->setExternalSubtitleColor(color);
    applyEdit(Edit::Picture);
}

void IM_EffectPlayer::setExternalSubtitleTrans(int percent)
{
    if (!m_item)
        return;
    // Stored as a fraction: 25 becomes 0.25, and 130 is first clamped to 100 and becomes 1.0.
    m_item->setExternalSubtitleTrans(static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f);
    applyEdit(Edit::Picture);
}

void IM_EffectPlayer::setExternalSubtitleVerticalPositionPercent(double fraction)
{
    // NaN would pass through std::clamp unchanged, so it is refused here, as are infinities. A
    // fraction of 0.05 is stored as 5, the same value the reset uses.
    if (!m_item || !std::isfinite(fraction))
        return;
    // The record keeps percent of the picture height.
    m_item->setExternalSubtitleVerticalPosPercent(static_cast<float>(std::clamp(fraction, 0.0, 1.0) * 100.0));
    applyEdit(Edit::Picture);
}

void IM_EffectPlayer::resetExternelSubtitleYPosition()
{
    if (!m_item)
        return;
    m_item->setExternalSubtitleVerticalPosPercent(kDefaultSubtitleHeightPercent);
    applyEdit(Edit::Picture);
}

// ---------------------------------------------------------------------------------------------------
// Audio

void IM_EffectPlayer::setEffectVolume(int percent)
{
    if (!m_item)
        return;
    // Only the lower end is limited: -10 becomes 0, while 150 is stored as it is. Edit::Volume
    // lets the subclass tell this from a picture change.
    m_item->effect().volume = std::max(0, percent);
    applyEdit(Edit::Volume);
}
