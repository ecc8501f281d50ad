#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Judges whether a frame grabbed from a video makes a useful thumbnail: not mostly black, not mostly
// blown-out white, not one flat colour. Every filter looks at about four hundred pixels whatever the
// size of the picture, so a check costs the same for a thumbnail and for a 4K frame.
//
// The filters read the picture as packed 8-bit samples (red, green, blue and, when the picture has
// alpha, a fourth sample per pixel), rows without gaps. Sampling terms, integer arithmetic:
// N = width x height, P = N / samples-per-pixel, Q = P / 400; offsets are byte offsets into the
// samples and a pass ends when the offset reaches N. Steps that work out as 0 (tiny pictures) are 1.
class MTIntelligentScreenshot
{
public:
    // The decoded picture as the filters read it.
    struct ImageRep
    {
        QByteArray samples;
        int width = 0;
        int height = 0;
        int samplesPerPixel = 3; // 3, or 4 with alpha
    };

    // The picture's samples; nothing for a null picture.
    static std::optional<ImageRep> imageRepFromImage(const QImage &image);
    // The file decoded; nothing when it is not a readable picture.
    static std::optional<ImageRep> imageRepFromPath(const QString &path);

    // True when the picture passes the dark, highlight and low-colour-difference filters, in that
    // order (colour richness is not part of the check). False for a file that is not a picture.
    static bool screenshotRecognitionWithImagePath(const QString &path);
    // True when not too dark (at most 320 samples with each channel 19 or less).
    static bool filterDarkWithImageRep(const ImageRep *rep);
    // True when not too bright (at most 240 samples with each channel 221 or more).
    static bool filterHighlightWithImageRep(const ImageRep *rep);
    // True when not too uniform (at most 240 samples within 15 of the average on every channel).
    static bool filterLowChromaticAberrationWithImageRep(const ImageRep *rep);
    // True when the picture has more than 387 distinct colours among its samples.
    static bool filterLowColorRichnessWithImageRep(const ImageRep *rep);

    // 0 (not a picture, or too dark), 30 (too bright), 90 (too uniform) or 100 (good).
    static int scoreScreenshotRecognitionWithImagePath(const QString &path);
    static int scoreFilterDarkWithImageRep(const ImageRep *rep); // 30 or 0
    static int scoreFilterHighlightWithImageRep(const ImageRep *rep); // 30 or 0
    static int scoreFilterLowChromaticAberrationWithImageRep(const ImageRep *rep); // 40 or 30
    static bool scoreFilterLowColorRichnessWithImageRep(const ImageRep *rep);

    // How many samples of a pass meet each rule (the counts the filters compare with their limits).
    static int darkSampleCount(const ImageRep &rep);
    static int brightSampleCount(const ImageRep &rep);
    static int closeToAverageSampleCount(const ImageRep &rep);
    // Distinct colours among the richness samples, counting stops once the picture is rich.
    static int distinctColourCount(const ImageRep &rep);

    static constexpr int kDarkLimit = 320;
    static constexpr int kHighlightLimit = 240;
    static constexpr int kCloseLimit = 240;
    static constexpr int kRichLimit = 387;
};
