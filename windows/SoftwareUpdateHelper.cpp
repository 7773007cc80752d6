/*
 * Sends a single request to the maker's server; the empty override means that no reply changes
 * anything here.
 */
#include "SoftwareUpdateHelper.h"

#include "Hosts.h"

void SoftwareUpdateHelper::Event_PageReceived(const QString&, int, const InternetHeaders&, const QString&)
{
    // The reply is not looked at.
}

void SoftwareUpdateHelper::CheckUpdatePage()
{
    Get(QStringLiteral("http://") + Hosts::MakerServer + QStringLiteral("/software_updates/110.htm"));
}
