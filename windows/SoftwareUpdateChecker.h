/*
 * Declares a checker whose public calls start a request and whose event overrides finish it, with
 * the private fields carrying state between them.
 */
#pragma once
// One update check: fetches the version file and tells the user in modal dialogs.

#include <QString>

#include "HTTPSocket.h"

class SoftwareUpdateChecker : public HTTPSocket {
public:
    void Event_PageReceived(const QString& url, int httpStatus, const InternetHeaders& headers,
                            const QString& content) override;
    void Event_Error(int code) override;
    virtual void DoTheCheck();
    virtual void DoTheSilentCheck();
    virtual void Show103Message();
    virtual void Show404Message();

private:
    void AskAboutUpdate();
    void AnalyzeVersionData(const QString& data);
    void ShowNoUpdateAvailable();

    bool Silent = false;
    // Versions are held as whole numbers so that they compare directly.
    int CurrentVersion = 0;
    int NewVersion = 0;
    int MinimumFreeVersion = 0;
    // Set only when a newer version has been found.
    bool Free = false;
    QString NewVersionString;
    QString CurrentVersionString;
};
