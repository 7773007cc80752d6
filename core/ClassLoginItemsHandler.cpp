#include "ClassLoginItemsHandler.h"

void ClassLoginItemsHandler::AddLoginItem() {}
void ClassLoginItemsHandler::RemoveLoginItem() {}
bool ClassLoginItemsHandler::AppAlreadyALoginItem() { return false; }
