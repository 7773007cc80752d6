#include "SoftwareUpdateHelper.h"

void SoftwareUpdateHelper::Event_PageReceived(const QString&, int, const InternetHeaders&, const QString&) {}
void SoftwareUpdateHelper::CheckUpdatePage() {}
