// FrameDrain: a receiver for playback without a screen (tests, benchmarks).
//
// Connect Decoder::Paint to Take. It owns each frame it is given and frees it at once,
// after noting how many frames came and the last one's size and time. Take runs on the
// thread the drain lives on; the counters may be read from any thread.
#pragma once

#include <QObject>

#include <atomic>

struct AVFrame;

class FrameDrain : public QObject {
public:
    explicit FrameDrain(QObject* parent = nullptr) : QObject(parent) {}

    void Take(AVFrame* frame);
    void Reset();

    std::atomic<int> frames{0};
    std::atomic<int> lastWidth{0};
    std::atomic<int> lastHeight{0};
    std::atomic<int> lastFormat{-1};      // FFmpeg pixel format
    std::atomic<qint64> lastPts{-1};      // in the video stream's time base (microseconds)
};
