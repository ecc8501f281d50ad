#pragma once

#include "EncFormatMgr.h"

// A catalogue for the format picker's tests, installed as the shared one:
//   7 Video:  101 MP4 (47 "HD MP4" 1280*720, 48 same-as-source with automatic size), 102 MKV (50), 103 Empty,
//             104 MOV (54, 55 a QuickTime format without its options)
//   8 Audio:  201 MP3 (60 320 kbps, 61 automatic bit rate), 202 WAV (62 lossless)
//   1 Device: 301 Apple (70 iPhone, 71 iPad), 302 Samsung (72 Galaxy Tab), 303 Café (73 Crème Phone)
//   5 Web:    401 YouTube (80)
//   9 Broken: no sub-categories at all.
// Custom formats go to the test home's data folder.
namespace PickerCatalogue {
// Without a custom-format file every save of a custom format fails (code 513).
EncFormatMgr *install(bool customFormatFile = true);
} // namespace PickerCatalogue
