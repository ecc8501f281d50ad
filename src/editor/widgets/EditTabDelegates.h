#pragma once

#include "EditRecords.h"
#include "IM_MediaItem.h"

#include <QColor>
#include <QFont>

#include <optional>

// What the edit window's tabs ask of the window. One interface per tab, every message optional.

class CropViewControllerDelegate
{
public:
    virtual ~CropViewControllerDelegate() = default;
    virtual void cropWindowDidChangeSize(double width, double height) { (void)width, (void)height; }
    virtual void cropWindowDidChangeRect(const tagRECT &rect) { (void)rect; }
    // "Apply to All" wrote the item's records: count it as changed.
    virtual void applyWatermarkToMediaItem(const IM_MediaItemPtr &item) { (void)item; }
};

class EffectViewControllerDelegate
{
public:
    virtual ~EffectViewControllerDelegate() = default;
    virtual void applyEffectToMediaItem(const IM_MediaItemPtr &item) { (void)item; }
};

class AudioViewControllerDelegate
{
public:
    virtual ~AudioViewControllerDelegate() = default;
    virtual void applyEffectToMediaItem(const IM_MediaItemPtr &item) { (void)item; }
};

class WatermarkViewControllerDelegate
{
public:
    virtual ~WatermarkViewControllerDelegate() = default;
    // hide: true hides the rectangle editor, false shows it on the watermark's rectangle.
    virtual void WatermarkSetCropWindow(bool hide) { (void)hide; }
    virtual void showFontPanelWithFont(const std::optional<QFont> &font, const std::optional<QColor> &color)
    {
        (void)font, (void)color;
    }
    virtual void applyWatermarkToMediaItem(const IM_MediaItemPtr &item) { (void)item; }
};

class SubtitleViewControllerDelegate
{
public:
    virtual ~SubtitleViewControllerDelegate() = default;
    virtual void showFontPanelWithFont(const std::optional<QFont> &font, const std::optional<QColor> &color)
    {
        (void)font, (void)color;
    }
};

// The rectangle editor's report: the rectangle the user dragged, in video pixels.
class CropWindowDelegate
{
public:
    virtual ~CropWindowDelegate() = default;
    virtual void CropRectDidChange(const tagRECT &rect) { (void)rect; }
};
