#pragma once
// The application object of the framework: the Open and Activate events, the version
// fields, the menu bar, the event loop, and the process-wide services (quit, beep,
// activation request, opening an address in the browser).

#include <QString>
#include <memory>

class MenuBar;

class Application {
public:
    Application();
    virtual ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Raised once, when the event loop starts and before any other event.
    virtual void Event_Open() {}
    // Raised each time the program becomes the active application (after Open).
    virtual void Event_Activate() {}

    // Version fields, set when the program is built (see SetVersion).
    QString ShortVersion;
    int MajorVersion = 0;
    int MinorVersion = 0;
    int BugVersion = 0;

    void SetMenuBar(std::shared_ptr<::MenuBar> bar);
    std::shared_ptr<::MenuBar> GetMenuBar() const { return mMenuBar; }

    // The application object handed to the framework (nullptr before).
    static Application* Current();
    // Hands the object to the framework. The framework keeps it alive until the end of the run
    // or until another object is handed over.
    static void SetCurrent(std::shared_ptr<Application> app);

    // Runs the event loop: raises Open first, then delivers events until Quit.
    // Returns the exit code passed to Quit. Needs a QApplication.
    static int Run();

    // Raises Activate when a program window has taken the focus since the program was last
    // inactive (the event loop calls it on every change of focus and application state).
    static void NoteFocusForActivation();

    // One running program per desktop session and user. Takes the program's name on the
    // session bus (the organisation domain reversed, then the application name, as in
    // "com.example.Program"); when another process already holds it, asks that one to
    // activate and returns true once it has answered: the caller then ends at once, having
    // touched nothing. Returns false when this process now holds the name; when the holder
    // does not answer (this process then waits in line and gets the name when the holder lets
    // go of it); and when there is no session bus or no name to take (every start then runs
    // by itself). The process that holds the
    // name raises Activate each time it is asked, once Open has returned; a request that comes
    // while Open still runs is ignored. Waits at most about a second in all. Needs a
    // QCoreApplication; call it before Run.
    static bool ActivateRunningInstance();

private:
    std::shared_ptr<::MenuBar> mMenuBar;
};

// Ends the event loop with the given exit code.
void Quit(int code = 0);

// The system beep.
void Beep();

// Opens an address in the user's default browser, without a shell. Returns at once.
void ShowURL(const QString& url);

// An Apple-event-like activation request. Only the standard activate event ("misc",
// "actv") addressed to the program itself (empty target) is understood.
class AppleEvent {
public:
    AppleEvent(QString eventClass, QString eventID, QString target);
    // Sends the request; false when it could not be sent.
    bool Send();

    // Substitution point: replaces what Send does (tests use it to see requests and to make
    // them fail). An empty function restores the real behaviour.
    using Sender = bool (*)(const AppleEvent&);
    static void SetSenderForTesting(Sender sender);

    QString EventClass, EventID, Target;
};

std::shared_ptr<AppleEvent> NewAppleEvent(const QString& eventClass, const QString& eventID,
                                          const QString& target);
