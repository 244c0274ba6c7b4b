// The parts of playback control that the window's keys, mouse gestures and buttons use.
#include "app/Win.h"
#include "library/WContent.h"

#include "library/WSide.h"
#include "core/SleepGuard.h"
#include "media/Decoder.h"
#include "media/Player.h"
#include "ui/BButton.h"
#include "player/WFoot.h"
#include "player/WMain.h"

bool Win::MediaOpen() const
{
    // A playback is queued or running and nobody has asked it to stop.
    return decoder->Active();
}

void Win::PlayIcon()
{
    main->foot->play->setIcon(playing ? main->foot->pauseIcon : main->foot->playIcon);
}

void Win::PlayPause()
{
    if (!decoder)
        return;
    CancelNext();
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
    CancelNext();
    SeekTo(lastPos + seconds, seconds < 0 ? 1 : 16);
}

void Win::SleepRule()
{
    if (guard)
        KeepDisplayAwake(*guard, playing, lastMedia != nullptr, lastMedia && lastMedia->audioOnly);
}

void Win::ShowSide()
{
    side->show();
    main->sideShown = true;
    main->SideIcon();
}
