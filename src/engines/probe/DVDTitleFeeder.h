#pragma once

#include "PipeFeeder.h"

#include <QList>
#include <QString>

#include <chrono>
#include <memory>

// Feeds the VOB data of one DVD title (or of the chapters within a stretch of it) to a worker process
// through a pipe (see PipeFeeder), read through libdvdread so that folders and disc images alike give
// exactly the title's cells in play order. The disc itself is only opened by the feeding thread.
class DVDTitleFeeder : public PipeFeeder
{
public:
    // The title `titleNumber` of the disc at discPath (folder, image or IFO file); with length > 0
    // only the chapters within [start, start + length] seconds of the title. Null when no pipe could
    // be made (error says why).
    static std::unique_ptr<DVDTitleFeeder> create(const QString &discPath, int titleNumber, double start, double length,
                                                  QString *error = nullptr);
    ~DVDTitleFeeder() override;

    // Subpicture streams (their ids, 0x20 up) the worker must know from the start, as it does when it
    // keeps them: the data fed begins with a pack that names them. Before the feeding starts.
    void announceSubpictures(const QList<int> &streamIds);

    // Feeders in existence; each one joins its thread before it goes.
    static int instanceCount();
    // Tests: makes every read from a disc take at least `delay` longer, as a slow or scratched disc
    // would (zero restores full speed).
    static void setReadDelayForTesting(std::chrono::milliseconds delay);

protected:
    void feed() override;

private:
    DVDTitleFeeder();

    QString m_discPath;
    int m_title = 0;
    double m_start = 0;
    double m_length = 0;
    QList<int> m_subpictureIds;
};
