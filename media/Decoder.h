// Decoder: runs lesson playbacks, one at a time, on its own thread.
//
// A playback (START) opens the lesson's .kivo file in the course folder. When the file is
// shorter than expected, the Downloader starts fetching the rest before the container is
// opened, and the container reads through this object's byte source (Read/Seek), which
// waits for fetched bytes, reports the wait with Loading and gives way at once to a seek.
// Once open, one decoder and one filter graph per stream are set up and the decode loop
// feeds decoded, filtered frames to the Player until the playback is stopped or fails.
// The end of a lesson pauses the Player and rewinds to the start.
//
// Threads:
//  - The Decoder lives on its own thread (time-critical priority): START, Read, Seek, the
//    loop and its set-up run there.
//  - GUI thread: Start, Stop, Seek(second, mode), Pause, Resume, Shutdown and the request
//    fields below.
//  - DlTimeEmit also runs on the fetch thread after every block written.
//  - Signals are emitted from the decoder, fetch and Player threads; receivers on the GUI
//    thread get them queued.
//
// Requests from other threads: write the values first, then the pending flag (release).
// At the top of each pass the loop takes a speed, volume or size flag (acquire), clearing
// it, and then reads the values, so a request made meanwhile stays pending for the next
// pass; the seek flag is cleared once the seek is done. Requests made while no playback is
// open take effect at the next one (rate, gain and the target size survive from one
// playback to the next).
//
// Identity: every Start is numbered (1, 2, ...) and each report of that playback carries its
// number as the last argument, so a receiver can drop the late reports of a playback it has
// already left behind.
//
// Stopping: Stop ends every playback started so far, the running one and any still queued
// behind it (a queued one then returns without opening anything), and releases the Player;
// a start made after the Stop is not affected. Every wait checks Stopping(). An EX never
// passes through FFmpeg: when the byte source must give up inside an FFmpeg call, it records
// the EX, returns AVERROR_EXIT, and the playback throws the recorded EX as soon as that call
// returns. A stop ends a playback silently (no Error).
//
// Slow links. A lesson that is fetched while it plays starts as soon as the part present
// covers a couple of seconds and the link's measured speed says the rest will arrive before
// playback needs it (LinkPlan), never later than the fixed read-ahead ("pcache") would let it;
// the same rule ends a wait when playback catches up with the fetch (a stall, counted in
// Stats). While the container opens, a read takes whatever is present and waits only when
// nothing is, so the start costs the header, the index and the first couple of seconds; so
// does a read while playing, and a wait, once begun (a stall), lasts until the start rule
// lets playback go on with AheadFloor (two seconds of the file's media, at most 128 KiB)
// ahead of the read. While waiting, Waiting reports the expected wait and the link's speed.
// Variant: the quality setting picks the normal or the low-complexity file; in Auto the link
// and the lesson decide (LinkPlan::ChooseVariant), and a normal playback that caught up with
// its fetch may go on once in the low-complexity file at the same position (a switch: the
// playback re-opens the other file and seeks, keeping its number and its pause state). With
// nothing known of the servers yet, the normal file's first blocks decide while it still
// opens (LinkRate::Probe), so a slow link goes to the low file within about half a second. A low
// file the servers answer 404 for, while nothing of it arrived, gives way to the normal file
// once, and is not chosen again in this process.
//
// Units: seconds for positions and durations, bytes for sizes, device pixels for the
// target size. Locks: dlLock (DlTimeEmit and the open/close of the container it reads);
// the Downloader's fileLock for the shared file; never nested with the Player's mutex.
#pragma once

#include "media/EX.h"
#include "media/LessonMedia.h"
#include "media/Av.h"

#include <QFile>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

struct AVFrame;
Q_DECLARE_METATYPE(AVFrame*)

class Player;
class Downloader;

// Filter argument strings. Numbers are written with QString argument substitution:
// integers in base 10, doubles in general form with six significant digits.
QString AudioSourceArgs(int sampleRate, const QString& sampleFormat, quint64 layoutMask, int tbNum, int tbDen);
QString TempoArgs(double rate);
QString VolumeArgs(double factor);
QString AudioFormatArgs(int sampleRate, const QString& sampleFormat, int channels);
QString VideoSourceArgs(int width, int height, int pixelFormat, int sarNum, int sarDen, int tbNum, int tbDen);
QString ScaleArgs(int width, int height, int vquality);   // vquality 3 neighbor, 2 bilinear, else bicubic

// The raster path scales in the decoder's own pixel format and converts to RGB after, when
// that format is 8-bit 4:2:0 (the name of the format to scale in); otherwise nullptr: the
// scaler converts as it scales.
const char* PlanarScaleFormat(int pixelFormat);

// Whether a decoded video frame goes on to the filters. countBefore: frames decoded since
// the start or the last seek, before this one; queued: frames in the Player's queue.
// At a rate r > 1 about one frame in r is kept; the first after a seek always is; and
// frames are dropped while presentation is about to starve. The decode loop passes the
// queue's limit as `queued` until the Player is primed (Player::primed: after a start, a
// seek or a pause), so a playback never starts by dropping pictures.
bool KeepVideoFrame(double countBefore, double rate, bool step, int queued);

// Where a playback starts: s0 when more than s0 seconds are present and at least 31 s of
// the lesson remain after it; otherwise 0.
int ResumeSecond(int availableSec, int durationSec, int s0);

class Decoder : public QObject {
    Q_OBJECT
public:
    Decoder();             // starts the decoder and fetch threads
    ~Decoder() override;   // Shutdown()

    // GUI thread.
    // Counts the start, queues START with a copy of the media description, the course folder
    // and the content path (courseDir and contentPath as they are now) and returns the
    // playback's number, which all its reports carry.
    int Start(WMedia* item, const LessonMedia& media, int s0);
    // Ends every playback started so far, running or queued, at its next check; no Error is
    // emitted for them.
    void Stop();
    // Whether the newest start is queued or running and has not been stopped.
    bool Active() const { return pendingStarts > 0 && lastStart > stoppedUpTo; }
    // Whether Shutdown has run: nothing plays any more.
    bool IsShutDown() const { return quitting; }
    // A seek request: accepted only while a playback is open, no seek is pending and the
    // second is already present. mode: 0 jump, 1 backward skip, 16 forward skip. Flushes
    // the Player so the jump shows within one device buffer.
    bool Seek(int second, int mode);
    void Pause();
    void Resume();
    // Stops the playback and ends all three threads; afterwards nothing runs. Idempotent.
    void Shutdown();

    // Decoder thread: one whole playback, number `id`.
    // dir: the course folder; contentPath: its content servers' path (Downloader).
    void START(int id, WMedia* item, const LessonMedia& media, int s0, const QString& dir,
               const QString& contentPath);
    // Decoder and Player threads: the running playback is to end.
    bool Stopping() const { return quitting || playback <= stoppedUpTo; }
    // Any thread: ends playback `id` and every one before it (not those started after it).
    void StopUpTo(int id);
    // The custom I/O context's callbacks (decoder thread, inside FFmpeg calls).
    static int Read(void* opaque, uint8_t* buf, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);
    // Recomputes the playable seconds, emits Downloading when they grew; returns availableSec.
    // Decoder or fetch thread.
    int DlTimeEmit();

    Player* player() const { return player_.get(); }
    Downloader* downloader() const { return downloader_.get(); }
    // Whether anyone takes the frames; without a receiver the Player frees them itself.
    bool PaintConnected() const;

    // What the running or last playback did, for the window, tests and benchmarks.
    struct Stats {
        int variant = 0;           // the file playing: 0 normal, 1 low-complexity
        int switchedAt = -1;       // second at which it changed files; -1 never
        int stalls = 0;            // waits for bytes after the first picture, seeks aside (the
                                   // opening of the other file after a change counts as one)
        qint64 stallMs = 0;        // their total length
        qint64 startWaitMs = 0;    // the wait before the first picture (bytes and start rule)
    };
    Stats GetStats() const;

    // Fields the window sets (see the request rules above).
    std::atomic<bool> seekPending{false};
    std::atomic<int> seekTarget{0};          // seconds
    std::atomic<int> seekMode{0};            // 0 jump, 1 backward skip, 16 forward skip
    std::atomic<double> rate{1.0};           // playback speed
    std::atomic<bool> tempoPending{false};
    std::atomic<double> gain{1.0};           // volume factor
    std::atomic<bool> volumePending{false};
    std::atomic<int> targetWidth{0};         // player screen in device pixels
    std::atomic<int> targetHeight{0};
    std::atomic<bool> scalePending{false};
    // The course the next Start plays from: its folder and its content servers' path. GUI
    // thread only: Start hands copies to the playback, so a course change while a playback
    // runs touches nothing the engine reads.
    QString courseDir;
    QString contentPath;

    // State the window may read.
    std::atomic<bool> opened{false};         // container open, streams set up
    std::atomic<int> durationSec{-1};
    std::atomic<int> availableSec{-1};       // largest playable second reported so far
    std::atomic<int> pendingStarts{0};       // queued or running playbacks
    std::atomic<int> lastStart{0};           // number of the newest start (GUI thread writes)
    std::atomic<int> stoppedUpTo{0};         // playbacks up to this number are to end
    std::atomic<int> playback{0};            // number of the running playback, 0 between them

signals:
    // Every signal but Paint ends with the number of the playback it reports on.
    // Started: the playback is open; the video's size in pixels, 0 x 0 for an audio lesson.
    //   It comes before any Downloading of the same playback.
    // Downloading: seconds from the start present locally, rising within a playback.
    // Loading: progress 0..1 of a wait for bytes and a status text; (1.0, "") ends the wait.
    // Playing: a new whole second of decoded audio, jumped on the first after a seek;
    //   -1 a playback starts, -2 the end of the lesson was reached.
    // Paint: a picture to show now, emitted by the Player; it belongs to the one receiver,
    //   which frees it (av_frame_free).
    // Error: the playback failed with these EX values.
    void Started(WMedia* item, int width, int height, int playback);
    void Downloading(int seconds, int playback);
    void Loading(double fraction, QString const& text, int playback);
    void Playing(int second, bool jumped, int playback);
    void Paint(AVFrame* frame);
    void Error(int kind, int code, QString const& text, int playback);
    // While a wait for bytes lasts: its expected rest in seconds (< 0 unknown), the link's
    // speed in bytes per second (< 0 unknown), and whether playback had started (a stall).
    void Waiting(double seconds, double bytesPerSec, bool resuming, int playback);

private:
    // Opening and ending (DecoderOpen.cpp).
    void Open(WMedia* item, const LessonMedia& media, int s0, bool switching);
    void End();
    // Holds the start until the start rule lets the playback begin at `position`.
    void WaitToStart(int position);
    // The fixed read-ahead's bound and the start rule's view of the file, for a wait at
    // read position `pos` (bytes) that began with a0 bytes present.
    qint64 ReadAheadBound(qint64 pos, qint64 a0) const;
    // How far ahead of a read the fetch must be for the read not to wait: a couple of seconds
    // of the playing file's media, at most the fixed read-ahead's 128 KiB. Bytes.
    qint64 AheadFloor() const;
    struct LinkNow;
    LinkNow LinkState(int position);
    // Throws (or records, inside FFmpeg) the change of file that the link asks for, if any.
    // Where a change of file goes on: a pending (or just done) seek's target, else `position`.
    int SwitchSecond(int position) const;
    // The second the first file opens at, by the resume rule, before its index is read.
    int OpeningSecond() const;
    bool SwitchDue(int position, double normalWait, EX& out);
    int QualityVariant(const LessonMedia& media, int position) const;
    int ScanSeconds(qint64 held);            // seconds present with `held` bytes; dlLock held
    int PresentSeconds(qint64 held);         // the same, taking dlLock
    qint64 PositionBytes(int second) const;  // file offset of the audio at that second
    // How many times real time this machine decodes normal lessons' video, as last measured
    // in this process; < 0 before any measurement. NoteDecodeSpeed measures at a playback's end.
    static double DecodeSpeed();
    void NoteDecodeSpeed();
    void Rethrow();                          // throws the EX an I/O callback recorded
    int ReadBytes(uint8_t* buf, int size);
    int ReadPresent(uint8_t* buf, int size);   // reads what the file holds at readPos
    int64_t SeekBytes(int64_t offset, int whence);
    int Fail(const EX& ex);                  // records the EX; returns AVERROR_EXIT for FFmpeg

    // Decoding (DecoderLoop.cpp).
    void PreVid(AVStream* st);
    void PreAud(AVStream* st);
    void Loop();
    void DoSeek();
    void Requests();
    void AudioPacket();
    void VideoPacket();
    void EndOfLesson();                      // waits for presentation, pauses, rewinds
    void Drain(AVFilterContext* sink, bool all);

    std::unique_ptr<Player> player_;
    std::unique_ptr<Downloader> downloader_;
    QThread thread;                          // the decoder thread
    QThread fetchThread;
    std::atomic<bool> quitting{false};

    QFile file;                              // reused by every playback; shared with the Downloader
    std::atomic<qint64> mediaSize{0};        // expected size of the complete file
    int64_t readPos = 0;                     // byte source position (decoder thread)
    std::optional<EX> pendingEx;             // recorded by Read/Seek (decoder thread)

    // The running playback's lesson and file (decoder thread).
    LessonMedia lesson;
    QString playDir;                         // the running playback's course folder
    int variantNow = 0;
    bool switched = false;                   // this playback changed files already
    bool afterPicture = false;               //   and did so after its first picture
    bool gatePassed = false;                 // the start rule let it begin
    qint64 heldAtOpen = 0;                   // bytes present when the file was opened
    int switchTo = 0;                        // the change of file a kSwitch EX asks for
    int switchPos = 0;
    bool keepPaused = false;                 // the change of file found the playback paused
    int startSecond = 0;                     // where the open playback was asked to start
    int serverCount = 1;                     // servers the fetch was given
    qint64 decodeNs = 0;                     // time spent decoding video in this file
    int decodedFrames = 0;                   //   and the frames it gave
    mutable QMutex statsLock;
    Stats stats;

    QMutex dlLock;                           // DlTimeEmit's scan and availableSec; container life
    int scanPos = 0;
    int audioEntries = 0;
    AVRational audioTb{0, 1};

    Av::Input fmt;
    Av::Io io;
    AVStream* audioStream = nullptr;
    AVStream* videoStream = nullptr;
    AVRational videoTb{0, 1};
    Av::Codec audioCodec, videoCodec;
    Av::Graph audioGraph, videoGraph;
    AVFilterContext* ain = nullptr;
    AVFilterContext* aout = nullptr;
    AVFilterContext* vin = nullptr;
    AVFilterContext* vout = nullptr;
    bool graphScales = false;                // the video graph has the "vscale" filter (raster)
    Av::Packet packet;                       // allocated once, reused by every playback
    Av::Frame audioFrame, videoFrame;
    double frameCount = 0;                   // video frames decoded since start or seek
    int lastSecond = -1;
    bool jumped = false;
};
