// The title menu: its opening and closing animations and its tick, the hub every screen is
// entered from and returns to.
#pragma once

// Selects the title palette, sets Flow.GameScreen to the title and unfolds the menu.
void OpenTitle();
// Folds the menu back to the closed title picture.
void CloseTitle();
// One 50 ms tick of the title menu (Flow.GameScreen 0).
void TitleMenuTick();
