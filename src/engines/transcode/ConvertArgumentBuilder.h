#pragma once

#include "DVDTitleInput.h"
#include "SmartCutInput.h"
#include "SourceSeek.h"
#include "StereoInput.h"
#include "SubpictureTally.h"
#include "SubtitleCutInput.h"
#include "TrimSectionCheck.h"
#include "tagEncodeParamEx.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class IM_MediaItem;

// What one ffmpeg worker runs for one conversion: its arguments, where it writes, and what the task
// needs to follow it.
struct ConvertJob
{
    QStringList arguments; // for the ffmpeg program, without the program itself
    QString outputFile; // the final name
    QString temporaryOutput; // where ffmpeg writes; renamed to outputFile when the job succeeded
    QList<QPair<QString, QString>> sideFiles; // further outputs (exported subtitles): temporary, final
    QStringList scratchFiles; // files the job needs while it runs (a concat list), removed afterwards
    QList<QPair<QString, QByteArray>> scratchContents; // scratch files to write before starting
    QList<DVDTitleInput> dvdInputs; // inputs read from pipes fed with DVD titles
    QList<StereoInput> stereoInputs; // the 3D picture, read from a pipe fed by this process
    QList<SmartCutInput> smartCutInputs; // the picture of a smart-cut trim, read from a pipe fed by this process
    QList<SubtitleCutInput> subtitleCutInputs; // a trim's subtitle tracks, each read from a pipe fed by this process
    double duration = 0; // seconds of output, for the progress
    // Seconds of picture and of sound the output is to hold: the output's length, less what the
    // sources' own streams do not cover of it (a picture that ends before its sound).
    double videoSeconds = 0;
    double audioSeconds = 0;
    QList<double> sourceEnds; // merge: output time at which each source ends, in order
    bool accelerated = false; // a hardware encoder is used
    bool videoCopied = false;
    bool audioCopied = false;
    bool smartCut = false; // a trim whose video is copied but for the frames at its cuts
    TrimSectionCheck trimCheck; // a trim of one source: its sections, checked against the source afterwards
    QString error; // non-empty: no job could be built, and why
    QStringList notes; // what the output leaves out of what was asked, said on the row once it is made

    bool isValid() const { return error.isEmpty() && !arguments.isEmpty(); }
};

struct ConvertOptions
{
    bool accelerateDisabled = false; // never use a hardware encoder
    bool httpMp4Repair = false; // move the index to the front of MP4/MOV outputs (web playback)
    bool exportSubtitle = false; // also write the chosen (or first) text subtitle beside the output
    bool keepMetadata = true; // carry the source's tags over
    bool keepChapters = true; // carry the source's chapters (with their titles) over, whatever keepMetadata says
    QString tag; // makes the temporary names unique
    bool smartCut = true; // a trim may copy its video, and its sound, between the cuts (see SmartCutInput)
    bool cutSubtitles = true; // a trim keeps its subtitle tracks, cut (see SubtitleCutInput); else drops them
    // Where the pieces of sources sought by guessing are read from (see seekRequests); a piece not
    // found here is sought a fixed lead ahead of its start.
    QList<SourceSeek::Found> seeks;
    // What the picture subtitle track burnt in holds to draw (see subpictureRequests); a track not
    // counted here is burnt as it is.
    QList<SubpictureTally::Found> subpictures;
};

// The one place that turns a media item (its probe record, encoding record, trim sections, stream
// choices and copy flags) into the arguments of an ffmpeg worker. A merge parent (an item with
// children) becomes one job that joins its children, each with its own trim sections, scaled and
// padded to the output size.
//
// The output is written to a temporary name in the output's own folder (so the final rename is one
// step on one file system) and only renamed by the task when ffmpeg succeeded.
class ConvertArgumentBuilder
{
public:
    static ConvertJob build(const IM_MediaItem &item, const QString &outputFile, const ConvertOptions &options);

    // The pieces of the item whose sources are sought by guessing, for SourceSeek::find to tell where
    // their inputs are read from (in ConvertOptions::seeks); empty when every input's seek is exact.
    static QList<SourceSeek::Request> seekRequests(const IM_MediaItem &item);

    // The picture subtitle track the item burns into its picture, for SubpictureTally::count to tell
    // what it holds to draw (in ConvertOptions::subpictures); empty when it burns none.
    static QList<SubpictureTally::Request> subpictureRequests(const IM_MediaItem &item);

    // The record as the worker encodes it: fields left at 0 ("as the source") filled from the
    // source, a half without a source stream disabled, then corrected by the parameter check.
    static tagEncodeParamEx effectiveParam(const IM_MediaItem &item);

    // The picture filters between the decoded source and the encoder for an output of the record's
    // size (the text a preview shows the same picture with): scaling to the output size by the
    // item's resize mode, frame rate and pixel format. Empty when the picture goes through as is.
    static QString videoFilterText(const IM_MediaItem &item, const tagEncodeParamEx &effective);

    // True when a conversion of the item keeps the source's subtitle tracks although the user chose
    // none of them: a format that keeps the source as it is takes a source whose subtitles the user
    // made no choice about (cut like the picture where the item is trimmed), and its container can
    // carry at least one of them.
    // The row shows such tracks as kept; choosing "No Subtitle" drops them.
    static bool keepsSourceSubtitles(const IM_MediaItem &item);
    // What a conversion of the item leaves out of the subtitle tracks it means to keep (all of them
    // when the user keeps them all, or those kept unasked, see keepsSourceSubtitles) because its
    // container cannot hold them, as a note for the finished row; empty when it leaves none out.
    static QString subtitlesLeftOutNote(const IM_MediaItem &item);

    // True when the output's picture is the source's own, copied whole or between a trim's cuts (see
    // SmartCutFeeder): it keeps the source's size whatever the record says. Reads no file.
    static bool copiesPicture(const IM_MediaItem &item);

    // "<folder>/.<name>.<tag>.part<ext>": hidden, beside the output, keeping its extension.
    static QString temporaryPathFor(const QString &outputFile, const QString &tag);

    // A frame rate as ffmpeg reads it exactly ("30000/1001" for 29.97...).
    static QString rateText(double rate);

    // Why a source whose picture stream gives no picture is not converted to a format with a picture.
    static QString unreadableVideoReason(const QString &sourcePath);
};
