// The large and small panels opened over the title, on which the other menu screens are drawn.
#pragma once

void OpenTrainingMenu();
void OpenRanking();
void OpenInfoPage();
void OpenVersusSetup();
// Opens the small panel and shows what the saved match holds, or "There is no data.".
void OpenLoadMatch();
void CloseLargePanel();
void CloseSmallPanel();
