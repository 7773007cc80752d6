#pragma once
// The framework's separator: a horizontal rule across the middle of its rectangle.

#include "Control.h"

class Separator : public Control {
public:
    Separator();
};
