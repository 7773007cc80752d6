#pragma once
// The screens: the part of a screen that windows may use (without panels and docks).

struct ScreenArea {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// The available area of the screen that holds the point (or of the main screen when none
// does); all zero when there is no screen.
ScreenArea AvailableScreenAreaAt(int x, int y);
