#include "MyCustomMenuItem.h"

void MyCustomMenuItem::Event_Action() {}
void MyCustomMenuItem::ShowMoreInfo() {}
