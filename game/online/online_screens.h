// What online players see outside the match screens: the host's waiting panel with the room's code
// and the relay's refusals put in players' words.
#pragma once

#include <cstddef>

// The small panel over the title while the host waits for the friend: the room's code, the
// colour this device plays and "Waiting for your friend". Opened once, then left on the screen.
void OpenOnlineWaitingPanel(const char* room, const char* colour);
// The waiting panel closes (the friend came, or the match cannot go on).
void CloseOnlineWaitingPanel();

// The relay's refusal text (an "error" line's word) as a sentence a player understands; one the
// game does not know is given as "the relay refused: ...". Always ends without a full stop.
void RelayFaultInWords(const char* refusal, char* out, size_t size);
