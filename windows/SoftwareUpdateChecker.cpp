#include "SoftwareUpdateChecker.h"

#include <memory>

#include "App.h"
#include "Application.h"
#include "Dictionary.h"
#include "Hosts.h"
#include "MessageDialog.h"
#include "SimpleMessageDialog.h"
#include "SoftwareUpdateHelper.h"
#include "TextFunctions.h"

namespace {
const QString kProductName = QStringLiteral("Zentrilo");

// The path must begin with a slash, since it is joined straight to the host. The host is read at
// each call, so a changed one applies to the next address built.
QString MakerAddress(const QString& path)
{
    return QStringLiteral("http://") + Hosts::MakerServer + path;
}

QString VersionFileAddress()
{
    return MakerAddress(QStringLiteral("/versions/zentrilo.txt"));
}

QString DownloadPageAddress()
{
    return MakerAddress(QStringLiteral("/download"));
}

// A failure dialog: the stop icon, "Close", and an alternate button only when it has a caption.
// True when the alternate button was pressed.
bool ShowFailure(const QString& message, const QString& explanation, const QString& alternate)
{
    App().BringAppToFront();
    MessageDialog dialog;
    dialog.Icon = 2;
    dialog.ActionButton.Caption = QStringLiteral("Close");
    dialog.ActionButton.Visible = true;
    dialog.CancelButton.Visible = false;
    dialog.AlternateActionButton.Visible = !alternate.isEmpty();
    dialog.AlternateActionButton.Caption = alternate;
    dialog.Message = message;
    dialog.Explanation = explanation;
    // ShowModal returns a pointer to the pressed button, so the comparison must be made while the
    // dialog still exists.
    return dialog.ShowModal() == &dialog.AlternateActionButton;
}
}

void SoftwareUpdateChecker::Event_PageReceived(const QString&, int httpStatus, const InternetHeaders&,
                                               const QString& content)
{
    // Nobody else may hold this checker: it must outlive its own dialogs.
    const auto self = weak_from_this().lock();
    // Only a version file is analysed: an error status, or a reply that does not begin with the
    // product name, means the update server is unavailable.
    if (httpStatus >= 400 || NthField(content, QStringLiteral(","), 1) != kProductName)
        Show404Message();
    else
        AnalyzeVersionData(content);
}

void SoftwareUpdateChecker::Event_Error(int code)
{
    const auto self = weak_from_this().lock();
    if (!Silent && code == kErrorNoConnection)
        Show103Message();
    // A reply that could not be read whole is no version file: the server is unavailable.
    else if (code == kErrorUnreadableReply)
        Show404Message();
}

void SoftwareUpdateChecker::DoTheCheck()
{
    // Set before the request, because the handlers read it when the answer comes in.
    Silent = false;
    Get(VersionFileAddress());
    if (App().UpdateHelper)
        App().UpdateHelper->CheckUpdatePage();
}

void SoftwareUpdateChecker::DoTheSilentCheck()
{
    // Suppresses the no-connection and no-update dialogs; a newer version is still announced.
    Silent = true;
    Get(VersionFileAddress());
    if (App().UpdateHelper)
        App().UpdateHelper->CheckUpdatePage();
}

void SoftwareUpdateChecker::Show103Message()
{
    ShowFailure(QStringLiteral("It is not possible to check for updates at this time. It appears that no internet "
                               "connection is available."),
                QStringLiteral("Please check your connection and try again."), QString());
}

void SoftwareUpdateChecker::Show404Message()
{
    if (ShowFailure(QStringLiteral("It is not possible to check for updates at this time because the update server "
                                   "is unavailable."),
                    QStringLiteral("Please visit the Zentriloweb site for version information."), Hosts::MakerDomain))
        ShowURL(DownloadPageAddress());
}

void SoftwareUpdateChecker::AskAboutUpdate()
{
    App().BringAppToFront();
    MessageDialog dialog;
    dialog.Icon = 3;
    dialog.ActionButton.Caption = QStringLiteral("Learn More");
    dialog.ActionButton.Visible = true;
    // The cancel button keeps the dialog's own caption.
    dialog.CancelButton.Visible = true;
    // Only a silent check offers to turn automatic checking off.
    if (Silent) {
        dialog.AlternateActionButton.Caption = QStringLiteral("Don't Check Automatically");
        dialog.AlternateActionButton.Visible = true;
    } else {
        dialog.AlternateActionButton.Visible = false;
        dialog.AlternateActionButton.Caption = QString();
    }
    // NewVersionString is already in its dotted form here, since AnalyzeVersionData rewrites it
    // before this call.
    dialog.Message = QStringLiteral("A newer version of Zentrilo (version ") + NewVersionString +
                     QStringLiteral(") is available.");
    if (Free) {
        dialog.Message = dialog.Message + QStringLiteral(" This is a free update from your current version (") +
                         CurrentVersionString + QStringLiteral(").");
        dialog.Explanation = QStringLiteral("Would you like visit the download page to learn more?");
    } else {
        dialog.Explanation = QStringLiteral("Would you like to learn more?");
    }
    // No button at all when the program quits while the dialog is shown: nothing is done.
    MessageDialogButton* pressed = dialog.ShowModal();
    // Cancel matches neither branch, so it closes the dialog and changes nothing.
    if (pressed == &dialog.ActionButton) {
        ShowURL(DownloadPageAddress());
    } else if (pressed == &dialog.AlternateActionButton && App().PrefsDictionary) {
        // The choice is stored as the text "False" and saved at once.
        App().PrefsDictionary->SetValue(QStringLiteral("autocheck"), QStringLiteral("False"));
        App().SavePrefs();
    }
}

void SoftwareUpdateChecker::AnalyzeVersionData(const QString& data)
{
    const class App& app = App();
    // Version 2.3.1 becomes 231. The minor and bug numbers must each stay a single digit, or the
    // order breaks: 1.10.0 would give 200, the same as 2.0.0.
    CurrentVersion = app.MajorVersion * 100 + app.MinorVersion * 10 + app.BugVersion;
    CurrentVersionString = QStringLiteral("%1.%2.%3").arg(app.MajorVersion).arg(app.MinorVersion).arg(app.BugVersion);
    NewVersionString = NthField(data, QStringLiteral(","), 2);
    // The number is taken before the string is rewritten with dots below; "2.4.0" would no longer
    // read as 240.
    NewVersion = ToInt32(Val(NewVersionString));
    MinimumFreeVersion = ToInt32(Val(NthField(data, QStringLiteral(","), 3)));
    // Example: "Zentrilo,240,200" against 231 is newer, is free because 200 <= 231, and is shown
    // as "2.4.0". Equal versions count as no update.
    if (CurrentVersion < NewVersion) {
        Free = MinimumFreeVersion <= CurrentVersion;
        // The display form: the first three characters joined by ".".
        NewVersionString = NewVersionString.mid(0, 1) + QLatin1Char('.') + NewVersionString.mid(1, 1) +
                           QLatin1Char('.') + NewVersionString.mid(2, 1);
        AskAboutUpdate();
    } else {
        ShowNoUpdateAvailable();
    }
}

void SoftwareUpdateChecker::ShowNoUpdateAvailable()
{
    if (Silent)
        return;
    // The note icon and a lone "Close": the program's one-button alert.
    SimpleMessageDialog(QStringLiteral("No update of Zentrilo is available at this time."),
                        QStringLiteral("Thank you for checking."));
}
