// What online players see outside the match screens: the host's waiting panel and the relay's
// refusals in players' words.
#include "online/online_screens.h"

#include <cstdio>
#include <cstring>

#include "stage/sound_switches.h"
#include "screens/panels.h"
#include "screens/screen_kit.h"
#include "stage/assets.h"

namespace {

// The small panel's open frame and where it is drawn, as the information page and the saved-match
// screen have it; the saved-match font is 8 pixels a letter, its lines 15 apart.
constexpr int32_t kPanelX = 120, kPanelY = 124;
constexpr uint32_t kOpenFrame = 3;
constexpr int32_t kLetterWidth = 8;

void CentredLine(const char* text, int32_t y) {
    WCHAR wide[31];
    uint32_t n = 0;
    for (; text[n] != 0 && n + 1 < sizeof wide / sizeof wide[0]; n++) wide[n] = (WCHAR)(unsigned char)text[n];
    wide[n] = 0;
    DrawCrispFontImage(&Assets.SavedMatchFont, wide, n, (240 - kLetterWidth * (int32_t)n) / 2, y, 0);
}

}  // namespace

void OpenOnlineWaitingPanel(const char* room, const char* colour) {
    // The title's palette stays if the panel's cannot be read: the panel is then not shown.
    if (!ChangePalette(u"cl_cd.mpf")) return;
    PlayEffect(&Assets.PanelOpenChannel);
    AnimateFrames(&Assets.SmallPanelFrames, kPanelX, kPanelY, 0, kOpenFrame, kSmallPanelRegion, 40);
    DrawBackFrameImage(&Assets.SmallPanelFrames, kPanelX, kPanelY, kOpenFrame);
    char line[32];
    std::snprintf(line, sizeof line, "Room %s", room);
    CentredLine(line, 90);
    std::snprintf(line, sizeof line, "You play %s.", colour);
    CentredLine(line, 110);
    CentredLine("Give your friend the code.", 125);
    CentredLine("Waiting for your friend", 145);
    PresentRegion(kSmallPanelRegion);
}

void CloseOnlineWaitingPanel() { CloseSmallPanel(); }

namespace {

struct FaultWords {
    const char* refusal;
    const char* words;
};

// The relay's words (relay/rooms.cpp, relay/server.cpp) and what they mean to a player.
constexpr FaultWords kFaultWords[] = {
    {"no such room", "there is no match with that code on the relay (check the code, or the match is over)"},
    {"bad room code", "that is not a room code the relay knows (check the code)"},
    {"room exists", "the relay already has a room with that code (try hosting again)"},
    {"too many rooms", "the relay has no room free just now (try again later)"},
    {"too many connections", "the relay is full just now (try again later)"},
    {"bad token", "the relay no longer knows this device's seat in that match"},
    {"room history full", "the relay cannot keep any more of this match"},
    {"message too big", "the relay would not take a message this long"},
    {"a spectator cannot send", "the relay takes nothing from a spectator"},
};

}  // namespace

void RelayFaultInWords(const char* refusal, char* out, size_t size) {
    if (size == 0) return;
    for (const FaultWords& f : kFaultWords) {
        if (std::strcmp(refusal, f.refusal) == 0) {
            std::snprintf(out, size, "%s", f.words);
            return;
        }
    }
    std::snprintf(out, size, "the relay refused: %s", refusal);
}
