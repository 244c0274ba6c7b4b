// The parts of playback control that the window's keys, mouse gestures and buttons use.
#include "app/Win.h"
#include "media/Decoder.h"
#include "media/Player.h"
#include "player/BButton.h"
#include "player/WFoot.h"
#include "player/WMain.h"

bool Win::MediaOpen() const
{
    // A playback is queued or running and nobody has asked it to stop.
    return decoder->pendingStarts > 0 && !decoder->stopRequested;
}

void Win::PlayIcon()
{
    main->foot->play->setIcon(playing ? main->foot->pauseIcon : main->foot->playIcon);
}

void Win::PlayPause()
{
    if (!decoder)
        return;
    main->Controls(true);
    Player* player = decoder->player();
    if (!MediaOpen()) {
        playing = false;
    } else if (player->playing) {
        player->Pause();
        playing = false;
    } else {
        player->Resume();
        playing = true;
    }
    PlayIcon();
    SleepRule();
}

void Win::Step(int seconds)
{
    if (decoder)
        decoder->Seek(lastPos + seconds, seconds < 0 ? 1 : 16);
}

void Win::SleepRule()
{
    // Holding and releasing the display-sleep assertion comes with the rest of playback
    // control (starting and stopping lessons); the callers already run it at every change.
}
