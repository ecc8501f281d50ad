#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The region codes of a DVD as the disc-information helper (VAZIrod) reports them: a line
// "discRegion:<disc mask> driveRegion:<drive mask>". Each mask has one bit per region (bit 0 region
// 1), a set bit meaning "not allowed there"; 255 means unknown (no drive, no disc information).
struct DiscRegion
{
    int disc = 255;
    int drive = 255;

    // The two numbers of the helper's output: the word that starts with "discRegion" and the word
    // after it, each "name:number" with a number from 0 to 255. Anything else is malformed: nullopt.
    static std::optional<DiscRegion> parse(const QByteArray &output);

    // The disc cannot play in the drive's region: both masks known and together they bar every region.
    bool mismatches() const { return disc != 255 && drive != 255 && (disc | drive) == 255; }

    // The helper program: beside the application's executable, else on PATH; empty when not found.
    static QString helperPath();
    // Runs the helper on a disc path without blocking; done gets its standard output (empty when it
    // could not run or failed) on context's thread, unless context is gone by then.
    static void readHelperOutput(const QString &discPath, QObject *context, std::function<void(QByteArray)> done,
                                 const QString &helper = helperPath());
};
