// The process entry.

#include <QApplication>
#include <exception>

#include "App.h"
#include "EasyPrefs.h"
#include "Hosts.h"
#include "MenuBar1.h"
#include "ProjectPictures.h"

int main(int argc, char* argv[])
{
    QApplication runtime(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Zentrilo"));
    QApplication::setOrganizationDomain(Hosts::MakerDomain);

    // One program per desktop session: a second start hands over to the running one and ends
    // here, before the settings, the login item or the status item are touched.
    if (Application::ActivateRunningInstance())
        return 0;

    int status = 0;
    try {
        auto app = std::make_shared<class App>();
        app->SetMenuBar(MenuBar1());
        Application::SetCurrent(app);
        app.reset();
        status = Application::Run();
    } catch (const std::exception& e) {
        qCritical("Zentrilo: unhandled exception: %s", e.what());
        status = 1;
    }

    // Module-level clean-up.
    ReleaseProjectPictures();
    ReleaseMenuBar1();
    EasyPrefs::Release();
    Application::SetCurrent(nullptr);
    return status;
}
