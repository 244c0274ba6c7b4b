// The benchmark's lessons: made with kivotool on first use, kept in the media folder, and
// what they hold (parent process, main thread).
#pragma once

#include <string>
#include <vector>

struct AVFormatContext;
struct AVIOContext;

struct Lesson {
    std::string name;            // as printed: "synthetic", "detail", ...
    std::string served;          // its course folder, relative to the media folder
    std::string course;          // that folder's path; the file is kLessonHex + ".kivo" in it
    std::string kivo;            // the lesson file
    std::string mp4;             // the same packets for the peers; empty when there is none
    long long size = 0;          // bytes of the .kivo
    long long pictures = 0;      // video packets: each is a picture to show at 1x
    double durationS = 0;        // from the container
    double videoMbps = 0;        // video bytes over the duration
    int reordered = 0;           // video packets whose pts differs from their dts (B-frames)
    int cabac = -1;              // the PPS's entropy_coding_mode_flag; -1 unknown
};

// Makes the lesson if its file is missing: `kivotool gen <genArgs> OUT`, through an .mp4 and
// `kivotool convert` when `withMp4`, else straight to the .kivo. Then reads it. False (and a
// message on stderr) when making or reading failed.
bool MakeLesson(Lesson& lesson, const std::string& dir, const std::vector<std::string>& genArgs, bool withMp4);

// One line: duration, pictures, sizes, bit rate, entropy coder and B-frames.
void Describe(const Lesson& lesson);

// The entropy_coding_mode_flag of the first PPS in an avcC record: 1 CABAC, 0 CAVLC,
// -1 when the record is not one or is cut short.
int CabacFromAvcC(const unsigned char* data, int size);

// A lesson file opened through our reader, closed with this object. `ctx` is null when the
// file could not be opened or read as a lesson.
class KivoInput {
public:
    explicit KivoInput(const std::string& path);
    ~KivoInput();
    KivoInput(const KivoInput&) = delete;
    KivoInput& operator=(const KivoInput&) = delete;

    AVFormatContext* ctx = nullptr;
    int video = -1;  // index of the video stream, -1 when there is none

private:
    AVIOContext* io = nullptr;
};
