#pragma once

#include <QString>

// The sentences a failed conversion is told by, in the app's words. ffmpeg's own lines name its inner
// parts and go to the log; the row and the person get one of these.
namespace ConvertFailureText {

// True when the text says the disk ran out of room: the system's words in ffmpeg's lines (a full
// disk, a quota reached, a file larger than may be written), or a sentence of the app's saying so.
bool isOutOfSpace(const QString &text);
// What the worker's lines say is wrong with its source ("the source file is damaged or incomplete"),
// empty when they name nothing wrong with it.
QString sourceFault(const QString &lines);
// The worker ended in failure: its lines (for the log) and whether it crashed.
QString ofWorker(const QString &lines, bool crashed);
// The worker's line about the output it could not write.
QString ofOutputWrite(const QString &line);
QString diskFull();

} // namespace ConvertFailureText
