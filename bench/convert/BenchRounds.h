#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

// Figures of a whole-job benchmark run in rounds.
namespace BenchRounds {

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Rounds run the two sides back to back, so a ratio taken within a round sees the same machine
// load on both sides; the median of those ratios is what is reported.
inline double pairedRatio(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        ratios.push_back(b[i] > 0 ? a[i] / b[i] : 0);
    return median(ratios);
}

// Runs the two sides of round `round` one after the other, the first side alternating from round to
// round, so that neither side always runs on a machine the other has just loaded or warmed.
template<typename First, typename Second> void inTurn(int round, First &&first, Second &&second)
{
    if (round % 2 == 0) {
        first();
        second();
    } else {
        second();
        first();
    }
}

inline double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

// The arguments every whole-job benchmark takes: <source> <work folder> [rounds], rounds 3 unless
// given. Nothing (and the usage printed) when they are missing.
struct Arguments
{
    QString source;
    QDir work;
    int rounds = 3;
};

inline std::optional<Arguments> readArguments(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <source.mp4> <work folder> [rounds]\n", argv[0]);
        return std::nullopt;
    }
    Arguments arguments {QString::fromLocal8Bit(argv[1]), QDir(QString::fromLocal8Bit(argv[2])), 3};
    if (argc > 3)
        arguments.rounds = std::max(1, std::atoi(argv[3]));
    return arguments;
}

} // namespace BenchRounds
