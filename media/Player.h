// Player: presents decoded frames on its own thread, one run() per playback.
//
// The decode loop pushes audio and video frames, mixed in decoding order, into one queue
// (at most 31 frames). run() takes them in order: audio goes to the output device (100 ms
// buffer, written a period at a time), whose full buffer holds the writes back and so paces
// the whole playback: while it is full run() sleeps as long as the device needs to play
// what is missing of a period (1 to 20 ms), rather than polling; a video frame is handed to
// the Decoder's Paint signal the moment the audio before it has been written. There is no
// clock: the container interleaves the streams by time, so picture and sound stay together
// and the picture leads the sound by at most the device buffer (100 ms).
//
// Threads and locks:
//  - Push: decoder thread. Flush: any thread. Pause/Resume/Release: GUI thread (Release
//    also from the playback's ending). Start: decoder thread (PreAud). run: the Player's
//    own thread, started at time-critical priority.
//  - `mutex` guards the queue; the three conditions are frameAvailable (a frame was
//    pushed), spaceAvailable (a frame was taken, or the queue was flushed) and resume
//    (playing or step became true).
//  - running, playing and step are atomics, written without the mutex and followed by a
//    signal (taken under the mutex so run() cannot miss it between its check and its wait).
//  - The Player's mutex is never held while a Decoder or Downloader lock is taken.
//
// Frames: Push takes ownership; a queued frame is owned by the queue; a frame sent with
// Paint belongs to the receiver. Frames pushed after Release are freed at once.
#pragma once

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>

struct AVFrame;
class Decoder;

class Player : public QThread {
public:
    static constexpr int kQueueLimit = 31;

    explicit Player(Decoder* decoder);
    ~Player() override;   // releases the Player and waits for run() to end

    void Push(AVFrame* frame);
    void Flush();
    void Pause();
    void Resume();
    void Step();          // show the next video frame even while paused (after a seek)
    void Release();
    // Keeps device and format, waits for the previous run() to end and starts the next.
    void Start(const QAudioDeviceInfo& device, const QAudioFormat& format);
    int Queued() const;   // frames waiting in the queue

    std::atomic<bool> running{false};   // frames are accepted and presented
    std::atomic<bool> playing{false};   // not paused
    std::atomic<bool> step{false};      // present the next video frame even while paused
    // Since the run started, the last flush or the last pause, the device buffer has been
    // filled and then either kPrimedQueue frames were waiting (the decoder got well ahead,
    // about 200 ms of content) or a second of sound was written: from then on a short queue
    // means decoding falls behind, not that it is starting. Cleared at once by Flush and
    // Pause. (Four frames were not enough: a lesson decoded at 1.5 times real time reached
    // them and then dipped below them once in a while during its first second.)
    std::atomic<bool> primed{false};
    static constexpr int kPrimedQueue = kQueueLimit / 2;

    // What the output has been doing, for tests and benchmarks.
    struct Stats {
        QAudioFormat opened;            // the format the device was opened with
        int frameFormat = -1;           // last audio frame written: FFmpeg sample format,
        int frameRate = 0;              //   sample rate (Hz)
        int frameChannels = 0;          //   and channel count
        qint64 bytesWritten = 0;        // bytes written to the device in this run
        qint64 processedUs = 0;         // audio the device has played in this run (µs): what
                                        //   was written less what its buffer still holds, read
                                        //   after every write
        int underruns = 0;              // writes that found the device run dry while playing
                                        //   (not counting the first fill, pauses and flushes)
    };
    Stats GetStats() const;

protected:
    void run() override;

private:
    void Fail(int code);

    Decoder* const decoder;
    mutable QMutex mutex;
    QWaitCondition frameAvailable, spaceAvailable, resume;
    std::deque<AVFrame*> queue;
    QAudioDeviceInfo device;            // written by Start before the thread starts
    QAudioFormat format;
    Stats stats;                        // guarded by mutex
    std::atomic<bool> rearm{true};      // Flush/Pause ask run() to start priming over
};
