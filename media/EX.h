// EX: the media engine's failure value.
//
// Thrown by value inside one playback and caught once, at the end of Decoder::START, which
// turns it into the Error signal. Kind 0 means "stopped" and is never reported. Kinds:
//   0 stop requested; 4 audio output failure (code: the toolkit's audio error);
//   11-14 media file open/read/write/free-space (code: file error, or the shortfall in MiB);
//   501 and above, 580: content-server answers; 600-603 container; 610-659 decoder and
//   filter set-up; 702-713 the decode loop (code: FFmpeg error where there is one).
//   kSwitch (-1) is no failure: the playback goes on in its other file (Decoder's
//   variant rule) and it never reaches the Error signal.
//
// An EX must never cross FFmpeg's C frames: the I/O callbacks record it instead (see
// Decoder::Read) and the playback throws it once the FFmpeg call has returned.
#pragma once

#include <QString>

#include <utility>

struct EX {
    static constexpr int kSwitch = -1;

    int kind = 0;
    int code = 0;
    QString text;

    EX() = default;
    explicit EX(int kind, int code = 0, QString text = QString())
        : kind(kind), code(code), text(std::move(text))
    {
    }
};
