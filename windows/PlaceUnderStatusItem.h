#pragma once

class Window;

// Places a window once, centred below the status item, just under the top of the screen.
void PlaceUnderStatusItem(Window& window);
