#pragma once
// The framework's windows on top-level QWidgets. A window lives while it is open: the platform
// keeps every open window in its list and lets go of it when it closes, so a window nobody
// else holds (an About box) stays alive exactly as long as the user keeps it open.
//
// Making a window: construct it (the constructor sets the frame, the size and adds the
// controls), then Open raises the controls' Open events in the order they were added and then
// the window's own. NewWindow does both and shows the window; Show on a window that was
// constructed but not opened opens it first. ImplicitInstance gives the one open window of a
// class, or makes it.

#include <QColor>
#include <QString>
#include <memory>
#include <vector>

class Control;
class QWidget;

class Window : public std::enable_shared_from_this<Window> {
public:
    enum class Frame {
        Document,      // title bar with close box and minimise button, no zoom
        ModalDialog,   // the dialog look: title bar with close box and minimise button
        PlainBox,      // a plain box: no title bar, no close box
    };

    virtual ~Window();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The window's position on the screen (its outer top-left corner) and its content size.
    int Left() const;
    void SetLeft(int left);
    int Top() const;
    void SetTop(int top);
    int Width() const;
    int Height() const;
    QString Title() const;

    // Opens the window if it has not been opened yet, then shows it and brings it forward.
    virtual void Show();
    // Closes the window and lets it go; nothing happens on a window that is not open.
    virtual void Close();

    // Raised once per window object, after the controls' Open events.
    virtual void Event_Open() {}

    // Raises the Open events (once) and puts the window into the list of open windows.
    void Open();
    // Opened and not closed yet.
    bool IsOpen() const;

    // The top-level Qt widget (screenshots and tests).
    QWidget* NativeWidget() const;

    // The open windows, oldest first.
    static std::vector<std::shared_ptr<Window>> OpenWindows();
    // Closes every open window.
    static void CloseAll();

protected:
    Window(Frame frame, int width, int height, const QString& title = QString());

    void SetBackColor(const QColor& color);
    // Puts the control into the window at the given place; the controls are added in creation
    // order, which is also the keyboard tab order.
    void AddControl(const std::shared_ptr<Control>& control, int left, int top, int width, int height);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Makes a window of class W, opens it and shows it.
template <class W, class... Args>
std::shared_ptr<W> NewWindow(Args&&... args)
{
    auto window = std::make_shared<W>(std::forward<Args>(args)...);
    window->Open();
    if (window->IsOpen())
        window->Show();
    return window;
}

// The single implicit instance of a window class: the open window of class W if there is one,
// otherwise a new one (made, opened and shown).
template <class W>
std::shared_ptr<W> ImplicitInstance()
{
    for (const auto& window : Window::OpenWindows())
        if (auto open = std::dynamic_pointer_cast<W>(window))
            return open;
    return NewWindow<W>();
}
