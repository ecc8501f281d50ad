#pragma once

#include <QString>

// The media the probe tests load, generated once per build tree (TestMedia::cached): small pictures,
// 1-2 s, every container and codec family the loader must read, plus a two-title DVD folder and its
// disc image.
namespace ProbeTestMedia {

QString mp4(); // 2 s 320x240 25 fps H.264 + AAC stereo 44.1 kHz
QString mkv(); // 2 s 320x240 H.264, AAC eng + AAC fre, SRT (eng) and ASS (fre) subtitles
QString avi(); // 2 s 320x240 MPEG-4 part 2 + MP3 stereo 44.1 kHz
QString mov(); // 2 s 320x240 H.264 + AAC
QString mp4Faststart(); // as mp4(), with the index before the data
QString webm(); // 2 s 320x240 VP9 + Opus stereo 48 kHz
QString mpegts(); // 2 s 320x240 H.264 + AAC in MPEG-TS
QString avchdClip(); // the same as a camcorder writes it: H.264 with B-frames + AC-3 in MPEG-TS
QString flv(); // 2 s 320x240 Sorenson H.263 + MP3
QString mp3(); // 2 s MP3 stereo 44.1 kHz
QString wav(); // 2 s PCM stereo 44.1 kHz
QString flac(); // 2 s FLAC stereo 44.1 kHz
QString m4a(); // 2 s AAC stereo 44.1 kHz in MP4
QString portrait(); // 1 s 320x240 H.264 stored, turned 90 degrees for display (240x320)
QString srt(); // a subtitle file, 2 cues over 2 s
QString vob(); // 2 s NTSC DVD program stream (MPEG-2 720x480 + AC-3)

// A DVD folder (holding VIDEO_TS and AUDIO_TS) with two titles: title 1 is 2.0 s with 2 chapters
// (0 and 1 s) and English AC-3 audio; title 2 is 1.5 s with 3 chapters (0, 0.5, 1 s) and French AC-3.
QString dvdFolder();
// The same disc as an ISO image (volume name "PROBETEST").
QString dvdIso();

} // namespace ProbeTestMedia
