#pragma once
// Requests the maker's helper page at every update check; the reply is ignored.

#include "HTTPSocket.h"

class SoftwareUpdateHelper : public HTTPSocket {
public:
    void Event_PageReceived(const QString& url, int httpStatus, const InternetHeaders& headers,
                            const QString& content) override;
    virtual void CheckUpdatePage();
};
