// The name entry of the results board.
#include "screens/name_entry.h"

#include "files/high_scores.h"
#include "ravlib.h"
#include "screens/match_start.h"
#include "screens/title_menu.h"
#include "stage/assets.h"
#include "stage/flow.h"
#include "stage/sound_switches.h"

namespace {

constexpr int32_t kNameX = 71, kNameY = 194;
constexpr uint8_t kBlinkShown = 10, kBlinkLast = 20;
constexpr WCHAR kCursorGlyph = u'&';
constexpr int kKeyColumns = 9, kKeyRows = 3;

void DrawCursor() {
    WCHAR cursor = kCursorGlyph;
    DrawCrispFontImage(&Assets.ResultsFont, &cursor, 1, NameCursorX(), kNameY, 0);
}

// The character of key (column, row): "A" to "Z", and "." on the last key.
WCHAR KeyCharacter(int column, int row) {
    if (column == kKeyColumns - 1 && row == kKeyRows - 1) return u'.';
    return (WCHAR)(u'A' + column + kKeyColumns * row);
}

void AddCharacter(WCHAR c) {
    NameEntryRecord& e = Flow.NameEntryState;
    if (e.length >= kNameEntryLength) return;
    e.name[e.length] = c;
    e.length++;
    if (c == u' ') e.spaces++;
    e.blink = 0;
}

void DeleteCharacter() {
    NameEntryRecord& e = Flow.NameEntryState;
    if (e.length > 0) {
        e.length--;
        if (e.name[e.length] == u' ') e.spaces--;
        // A space, not a terminator: the buffer is drawn whole, 16 characters.
        e.name[e.length] = u' ';
    }
    e.blink = 0;
}

// The pen is down off the OK button: one key, the space bar or delete.
void PressKeyboard() {
    for (int row = 0; row < kKeyRows; row++) {
        for (int column = 0; column < kKeyColumns; column++) {
            int32_t left = 75 + 14 * column, top = 228 + 10 * row;
            if (CheckRectMouse(left, top, left + 12, top + 8)) {
                PlayEffect(&Assets.KeyClickChannel);
                AddCharacter(KeyCharacter(column, row));
                return;
            }
        }
    }
    if (CheckRectMouse(75, 258, 143, 266)) {
        PlayEffect(&Assets.KeyClickChannel);
        AddCharacter(u' ');
    } else if (CheckRectMouse(145, 258, 171, 266)) {
        PlayEffect(&Assets.KeyClickChannel);
        DeleteCharacter();
    }
}

}  // namespace

int32_t NameCursorX() {
    const NameEntryRecord& e = Flow.NameEntryState;
    return kNameX + 8 * e.length - 4 * e.spaces;
}

bool NameEntry(int place, uint8_t ends, uint8_t winnerPoints, uint8_t loserPoints, int32_t score) {
    NameEntryRecord& e = Flow.NameEntryState;
    if (e.blink < kBlinkShown && e.length < kNameEntryLength) DrawCursor();
    e.blink++;
    if (e.blink > kBlinkLast) e.blink = 0;
    // A full name keeps its cursor still at the end.
    if (e.length == kNameEntryLength) DrawCursor();
    DrawCrispFontImage(&Assets.ResultsFont, e.name, kNameEntryLength + 1, kNameX, kNameY, -1);

    if (CheckMouse() && CheckRectMouse(41, 261, 64, 285)) {
        DrawBackFrameImage(&Assets.ResultsFrames, 120, 160, 9);
        SetClickMouse();
        return true;
    }
    if (CheckClick() && !CheckMouse() && CheckRectMouse(41, 261, 64, 285)) {
        InsertHighScore(place, e.name, ends, winnerPoints, loserPoints, score);
        e = NameEntryRecord{};
        RestoreTitleMusic();
        OpenTitle();
        SetUpMouse();
        return false;
    }
    if (!CheckMouse()) return true;
    PressKeyboard();
    // A pen held on a key enters one character only.
    MouseFalseSet();
    return true;
}
