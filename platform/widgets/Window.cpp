#include "Window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "Control.h"

namespace {
std::vector<std::shared_ptr<Window>> gOpen;
// Closed windows wait here for the event loop, so that a window can close itself from the
// handler of one of its own controls.
std::vector<std::shared_ptr<Window>> gClosing;
bool gPostRoutine = false;

void ReleaseClosed()
{
    auto closing = std::move(gClosing);
    gClosing.clear();
    closing.clear();
}

// At the end of the run, while the QApplication still exists.
void ReleaseAll()
{
    auto open = std::move(gOpen);
    gOpen.clear();
    open.clear();
    ReleaseClosed();
}

class WindowWidget : public QWidget {
public:
    WindowWidget(Window* owner, Window::Frame frame) : mOwner(owner), mFrame(frame) {}

    void Orphan() { mOwner = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The close box (or the desktop asking): the window closes and is let go.
        event->accept();
        if (mOwner)
            mOwner->Close();
    }

    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        if (mFrame != Window::Frame::PlainBox)
            return;
        // A plain box still shows its edge.
        QPainter painter(this);
        painter.setPen(QColor(0x9a, 0x9a, 0x9a));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    Window* mOwner;
    Window::Frame mFrame;
};
}

struct Window::Impl {
    WindowWidget* widget = nullptr;
    Frame frame = Frame::Document;
    std::vector<std::shared_ptr<Control>> controls;
    bool opened = false;
    bool closed = false;
    bool placed = false;   // the position was set before the first showing
    bool shown = false;
};

Window::Window(Frame frame, int width, int height, const QString& title) : d(std::make_unique<Impl>())
{
    d->frame = frame;
    d->widget = new WindowWidget(this, frame);
    Qt::WindowFlags flags;
    switch (frame) {
    case Frame::Document:
        flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                Qt::WindowMinimizeButtonHint;
        break;
    case Frame::ModalDialog:
        flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                Qt::WindowMinimizeButtonHint;
        break;
    case Frame::PlainBox:
        flags = Qt::Tool | Qt::FramelessWindowHint;
        break;
    }
    d->widget->setWindowFlags(flags);
    d->widget->setAttribute(Qt::WA_QuitOnClose, false);
    d->widget->setAttribute(Qt::WA_DeleteOnClose, false);
    d->widget->setFixedSize(width, height);
    d->widget->setWindowTitle(title);
}

Window::~Window()
{
    for (const auto& control : d->controls)
        control->Silence();
    d->widget->Orphan();
    d->widget->hide();
    delete d->widget;
}

int Window::Left() const { return d->widget->x(); }
int Window::Top() const { return d->widget->y(); }
int Window::Width() const { return d->widget->width(); }
int Window::Height() const { return d->widget->height(); }
QString Window::Title() const { return d->widget->windowTitle(); }
QWidget* Window::NativeWidget() const { return d->widget; }

void Window::SetLeft(int left)
{
    d->widget->move(left, d->widget->y());
    d->placed = true;
}

void Window::SetTop(int top)
{
    d->widget->move(d->widget->x(), top);
    d->placed = true;
}

void Window::SetBackColor(const QColor& color)
{
    QPalette palette = d->widget->palette();
    palette.setColor(QPalette::Window, color);
    d->widget->setPalette(palette);
    d->widget->setAutoFillBackground(true);
}

void Window::AddControl(const std::shared_ptr<Control>& control, int left, int top, int width, int height)
{
    QWidget* widget = control->NativeWidget();
    widget->setParent(d->widget);
    control->SetBounds(left, top, width, height);
    widget->show();
    d->controls.push_back(control);
}

void Window::Open()
{
    if (d->opened)
        return;
    d->opened = true;
    if (auto self = weak_from_this().lock())
        gOpen.push_back(self);
    if (!gPostRoutine) {
        gPostRoutine = true;
        qAddPostRoutine(ReleaseAll);
    }
    // A copy: a handler may add to the window's controls.
    const auto controls = d->controls;
    for (const auto& control : controls) {
        if (d->closed)
            return;
        control->Event_Open();
    }
    if (!d->closed)
        Event_Open();
}

bool Window::IsOpen() const
{
    return d->opened && !d->closed;
}

void Window::Show()
{
    if (!d->opened)
        Open();
    if (d->closed)
        return;
    if (!d->shown && !d->placed) {
        // Never placed by the program: the middle of the main screen.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            d->widget->move(area.x() + (area.width() - d->widget->width()) / 2,
                            area.y() + (area.height() - d->widget->height()) / 2);
        }
    }
    d->shown = true;
    // A window shown for the first time comes up in front; one already showing is raised, and
    // one the user minimised comes back.
    if (d->widget->isMinimized())
        d->widget->setWindowState(d->widget->windowState() & ~Qt::WindowMinimized);
    if (d->widget->isVisible())
        d->widget->raise();
    d->widget->show();
    d->widget->activateWindow();
}

void Window::Close()
{
    if (d->closed)
        return;
    d->closed = true;
    d->widget->hide();
    auto self = weak_from_this().lock();
    auto it = std::find(gOpen.begin(), gOpen.end(), self);
    if (it != gOpen.end()) {
        gClosing.push_back(std::move(*it));
        gOpen.erase(it);
        QMetaObject::invokeMethod(QCoreApplication::instance(), &ReleaseClosed, Qt::QueuedConnection);
    }
}

std::vector<std::shared_ptr<Window>> Window::OpenWindows()
{
    return gOpen;
}

void Window::CloseAll()
{
    for (const auto& window : OpenWindows())
        window->Close();
}
