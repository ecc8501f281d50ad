#pragma once

#include <QString>

#include <cstdint>

// FourCC codes name codecs and containers throughout the app: a stream's `fourCC`, the encoder
// fields of the encoding record and the keys of the parameter rules. A code packs four characters
// with the first character in the lowest byte ('H' | '2' << 8 | '6' << 16 | '4' << 24 for "H264"),
// the same packing FFmpeg's MKTAG uses. Short names are padded with blanks ("AAC ").
//
// The codes the prober gives to source streams (see FourCCForCodec in the prober) are:
//   video  H264 HEVC MPG1 MPG2 MP4V DIV3 H263 FLV1 VP60 VP80 VP90 AV01 MJPG DVSD WMV1 WMV2 WMV3 WVC1
//          THEO RV30 RV40 SVQ1 SVQ3 CVID apcn (ProRes) PNG  GIF  RAW
//   audio  AAC  MP3  MP2  MP1  AC3  EAC3 DTS  OPUS VORB FLAC ALAC PCM  WMA1 WMA2 AMRN AMRW COOK RA14 RA28
//          APE  TTA  WV
//   subs   SRT  ASS  TX3G VTT  DVDS DVBS PGS  SUB  SAMI
// Other codecs get their FFmpeg codec tag when the container has one, else the first four letters of
// the codec's FFmpeg name in upper case.

// The text of a code: the four characters from the lowest byte, trailing blanks and zero bytes
// removed. A zero code, or one whose first byte is zero, gives an empty text. Bytes that are not
// printable ASCII make the code textless (empty).
QString FourCCToString(std::uint32_t fourCC);

// The code of a text of one to four printable ASCII characters (padded with blanks to four). Any
// other text (empty, longer than four, not ASCII) gives 0.
std::uint32_t StringToFourCC(const QString &text);
