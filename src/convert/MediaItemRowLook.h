#pragma once

#include <QString>

// What the status area of a conversion row shows: the state a row widget draws, kept by the row
// controller (MediaItemViewCtr) and changed only by it. Colours are theme colour names and images are
// slice names of the main skin sheet; an empty image name means the status image is hidden.
struct MediaItemRowLook
{
    enum class Side {
        None, // nothing drawn yet
        Running, // the progress view: waiting, converting, paused, cancelling, deleting
        Done, // the details view: ready, failed, successful, cancelled
    };

    Side side = Side::None;
    QString statusText;
    QString statusTextColor = QStringLiteral("commonTextColor");
    QString statusImage;
    // The status label's placement after the status image: its x is the image's x plus this offset,
    // and its width; the running side puts the label at the image's place.
    int statusLabelOffset = 20;
    int statusLabelWidth = 91;
    // The start ("Convert") and cancel buttons. The start button starts disabled until the first
    // redraw of the done side enables it.
    bool startButtonVisible = true;
    bool startButtonEnabled = false;
    // A paused row offers its start button as "Resume" beside Cancel.
    bool startButtonResumes = false;
    bool cancelButtonVisible = false;
    bool cancelButtonEnabled = true;
    // "%d%%" and the bar's value (0 to 100).
    QString progressText = QStringLiteral("0%");
    int progressValue = 0;
    // The row's delete button is shown (a row being deleted).
    bool deleteButtonVisible = false;
    // The mark of a row whose streams are copied without re-encoding (or that is accelerated):
    // hidden, or shown on or off, with the text that says what it means.
    bool smartMarkVisible = false;
    bool smartMarkOn = false;
    QString smartMarkText;

    friend bool operator==(const MediaItemRowLook &, const MediaItemRowLook &) = default;
};
