#pragma once
// The framework's text of a typed key: the character typed, or for the keys that type none the
// classic control characters (Tab 9, Return 13, Enter 3, Escape 27, Backspace 8, Delete 127,
// arrows 28 to 31, Home 1, End 4, Page Up 11, Page Down 12). Empty for a key with no text
// (a modifier alone, a function key).

#include <QString>

class QKeyEvent;

QString KeyText(const QKeyEvent& event);
