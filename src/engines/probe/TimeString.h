#pragma once

#include <QString>

// The duration text shown in lists, players and the media information: "HH:MM:SS" with at least two
// digits of hours (more past 99 hours). Fractions of a second are dropped; negative, NaN and
// infinite values give "00:00:00".
QString GetTimeString(double seconds);
