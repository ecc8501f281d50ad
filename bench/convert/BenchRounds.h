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

// The middle value; for an even count, the mean of the two middle ones, so that neither half of the
// rounds (those where one side ran first) decides it alone.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// Rounds come in pairs: in one round of a pair the first side runs first, in the other the second
// (see inTurn). What running first or second does to a side (the page cache the other side just
// filled, the writeback it left, a warmer processor) then falls on both sides alike within each pair,
// so the ratio of a pair is its two rounds' times added up, side against side; the median of those
// pairs' ratios is what is reported. Within a pair both sides also see the same machine load.
inline double pairedRatio(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> ratios;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        const double bPair = b[i] + b[i + 1];
        ratios.push_back(bPair > 0 ? (a[i] + a[i + 1]) / bPair : 0);
    }
    if (n % 2 && b[n - 1] > 0) // an unpaired last round: only where a caller did not round up
        ratios.push_back(a[n - 1] / b[n - 1]);
    return median(ratios);
}

// Runs the two sides of round `round` one after the other, the first side running first in even
// rounds and second in odd ones: over an even number of rounds each side runs first equally often.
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

// An even number of rounds, at least the one asked: an odd count lets one side run first once more
// than the other.
inline int evenRounds(int asked)
{
    return std::max(2, asked + asked % 2);
}

inline double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

// The arguments every whole-job benchmark takes: <source> <work folder> [rounds], rounds 4 unless
// given, an odd count rounded up to the next even one (evenRounds). Nothing (and the usage printed)
// when they are missing.
struct Arguments
{
    QString source;
    QDir work;
    int rounds = 4;
};

inline std::optional<Arguments> readArguments(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <source.mp4> <work folder> [rounds]\n", argv[0]);
        return std::nullopt;
    }
    Arguments arguments {QString::fromLocal8Bit(argv[1]), QDir(QString::fromLocal8Bit(argv[2])), 4};
    if (argc > 3) {
        const int asked = std::max(1, std::atoi(argv[3]));
        arguments.rounds = evenRounds(asked);
        if (arguments.rounds != asked)
            std::fprintf(stderr, "%d rounds: each side runs first in half of them\n", arguments.rounds);
    }
    return arguments;
}

} // namespace BenchRounds
