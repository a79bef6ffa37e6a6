// The saved-match screen on the small panel: the summary of "save.csd", BACK and OK (resume).
#include "files/saved_match.h"
#include "screens/match_start.h"
#include "screens/menu_screens.h"
#include "screens/panels.h"
#include "screens/screen_kit.h"
#include "screens/title_menu.h"
#include "stage/assets.h"
#include "stage/match_state.h"

namespace {

// Shows a saved match's summary and waits for the player to go back or resume.
// ShowSavedMatchSummary reads the file and draws once; LoadMatchTick then only follows the pen, so
// whatever the first call drew must stay on the display.
constexpr ButtonRect kBack = {135, 147, 173, 163};
constexpr ButtonRect kOk = {177, 147, 201, 163};

void DrawSummaryText(const WCHAR* text, int length, int32_t x, int32_t y) {
    // A failed format gives a negative length, which would turn into a huge unsigned count; it is
    // drawn as empty text instead.
    DrawCrispFontImage(&Assets.SavedMatchFont, text, length < 0 ? 0 : (uint32_t)length, x, y, 0);
}

}  // namespace

// Returns 1 with the summary up and waiting for a tap, or 0 when the title has already been
// reopened.
int ShowSavedMatchSummary() {
    SavedMatchRecord r;
    // A missing file and one that cannot be used alike: there is nothing to resume.
    if (!ReadSavedMatchFile(&r)) {
        static const WCHAR kNoData[] = u"There is no data.";
        DrawSummaryText(kNoData, 17, 55, 115);
        PresentRegion(kSmallPanelRegion);
        // Blocks for a second so the message can be read before the panel closes.
        ZulSleep(1000);
        CloseSmallPanel();
        OpenTitle();
        return 0;
    }
    WCHAR text[64];
    int n = swprintf16(text, 64, u"%d/%d/%d  %d:%d:%d", (int)r.month, (int)r.day, (int)r.year, (int)r.hour,
                       (int)r.minute, (int)r.second);
    DrawSummaryText(text, n, 30, 90);
    if (TeamForDelivery(r.deliveryNumber, r.firstTeam) == 0)
        n = swprintf16(text, 64, u"Your Team : Blue team");
    else
        n = swprintf16(text, 64, u"Your Team : Red team");
    DrawSummaryText(text, n, 30, 105);
    // The end is stored from 0, so currentEnd 0 reads as "Now End:1".
    n = swprintf16(text, 64, u"Now End:%d   Last End:%d", (int)r.currentEnd + 1, (int)r.endCount);
    DrawSummaryText(text, n, 30, 120);
    n = swprintf16(text, 64, u"Delivery:%d", (int)r.deliveryNumber - 1);
    DrawSummaryText(text, n, 30, 135);
    DrawSummaryText(u"BACK  OK", 8, 140, 152);
    PresentRegion(kSmallPanelRegion);
    return 1;
}

void LoadMatchTick() {
    // Draws nothing: the summary stays on the display.
    if (CheckMouse()) SetClickMouse();
    // Acts on the finished tap, not the pen-down. A tap outside both buttons changes no screen but
    // still resets the mouse below.
    if (TapComplete()) {
        if (PenOn(kBack)) {
            CloseSmallPanel();
            OpenTitle();
        } else if (PenOn(kOk)) {
            CloseSmallPanel();
            ResumeSavedMatch();
        }
        SetUpMouse();
    }
}
