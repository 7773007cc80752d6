#include "SoftwareUpdateChecker.h"

void SoftwareUpdateChecker::Event_PageReceived(const QString&, int, const InternetHeaders&, const QString&) {}
void SoftwareUpdateChecker::Event_Error(int) {}
void SoftwareUpdateChecker::DoTheCheck() {}
void SoftwareUpdateChecker::DoTheSilentCheck() {}
void SoftwareUpdateChecker::Show103Message() {}
void SoftwareUpdateChecker::Show404Message() {}
void SoftwareUpdateChecker::AskAboutUpdate() {}
void SoftwareUpdateChecker::AnalyzeVersionData(const QString&) {}
void SoftwareUpdateChecker::ShowNoUpdateAvailable() {}
