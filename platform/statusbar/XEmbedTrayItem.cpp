#include "XEmbedTrayItem.h"

#include "StatusItemView.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <cstdlib>
#include <cstring>

#if defined(ZENTRILO_HAVE_XCB) && QT_CONFIG(xcb)
#define ZENTRILO_X11 1
#include <xcb/xcb.h>
#else
#define ZENTRILO_X11 0
#endif

#if ZENTRILO_X11
namespace {

// The system tray protocol's opcode and the XEmbed message that tells a client it is embedded.
constexpr uint32_t kSystemTrayRequestDock = 0;
constexpr uint32_t kXEmbedEmbeddedNotify = 0;

// WM_SIZE_HINTS: flags and the positions of the fields used here (ICCCM 4.1.2.3).
constexpr uint32_t kSizeHintPSize = 1u << 3;
constexpr uint32_t kSizeHintPMinSize = 1u << 4;
constexpr uint32_t kSizeHintPBaseSize = 1u << 8;
constexpr int kSizeHintFields = 18;

xcb_connection_t* Connection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The screen named by the display name (":0.1" is screen 1), as Xlib and xcb choose it.
int ScreenNumber()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    const int colon = display.lastIndexOf(QLatin1Char(':'));
    const int dot = colon < 0 ? -1 : display.indexOf(QLatin1Char('.'), colon);
    return dot < 0 ? 0 : display.mid(dot + 1).toInt();
}

xcb_screen_t* Screen(xcb_connection_t* c)
{
    int wanted = ScreenNumber();
    xcb_screen_t* first = nullptr;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; --wanted, xcb_screen_next(&it)) {
        if (!first)
            first = it.data;
        if (wanted == 0)
            return it.data;
    }
    return first;
}

xcb_atom_t Atom(xcb_connection_t* c, const QByteArray& name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

QByteArray TraySelectionName()
{
    return QByteArrayLiteral("_NET_SYSTEM_TRAY_S") + QByteArray::number(ScreenNumber());
}

xcb_window_t SelectionOwner(xcb_connection_t* c, xcb_atom_t selection)
{
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return owner;
}

// Adds events to what this client hears from a window, keeping what it already selected.
// False when the window no longer exists.
bool AddEventMask(xcb_connection_t* c, xcb_window_t window, uint32_t mask)
{
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error);
    std::free(error);
    if (!attributes)
        return false;
    const uint32_t value = attributes->your_event_mask | mask;
    std::free(attributes);
    if (xcb_generic_error_t* e =
            xcb_request_check(c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &value))) {
        std::free(e);
        return false;
    }
    return true;
}

// The depth of the visual that the tray asks its icons to use (_NET_SYSTEM_TRAY_VISUAL), or 0.
int TrayVisualDepth(xcb_connection_t* c, xcb_screen_t* screen, xcb_window_t manager, xcb_atom_t visualAtom)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, manager, visualAtom, XCB_ATOM_VISUALID, 0, 1), nullptr);
    xcb_visualid_t visual = 0;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        std::memcpy(&visual, xcb_get_property_value(reply), sizeof visual);
    std::free(reply);
    if (!visual)
        return 0;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == visual)
                return d.data->depth;
        }
    }
    return 0;
}

} // namespace
#endif

bool XEmbedTrayItem::TrayExists()
{
#if ZENTRILO_X11
    xcb_connection_t* c = Connection();
    if (!c)
        return false;
    const xcb_atom_t selection = Atom(c, TraySelectionName());
    return selection != XCB_ATOM_NONE && SelectionOwner(c, selection) != XCB_WINDOW_NONE;
#else
    return false;
#endif
}

XEmbedTrayItem::XEmbedTrayItem()
{
#if ZENTRILO_X11
    if (xcb_connection_t* c = Connection()) {
        mRoot = Screen(c)->root;
        mSelectionAtom = Atom(c, TraySelectionName());
        mOpcodeAtom = Atom(c, "_NET_SYSTEM_TRAY_OPCODE");
        mManagerAtom = Atom(c, "MANAGER");
        mVisualAtom = Atom(c, "_NET_SYSTEM_TRAY_VISUAL");
        mXEmbedAtom = Atom(c, "_XEMBED");
        // A tray that starts announces itself with a MANAGER message to the root window.
        AddEventMask(c, mRoot, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        qApp->installNativeEventFilter(this);
    }
#endif
}

XEmbedTrayItem::~XEmbedTrayItem()
{
    if (qApp)
        qApp->removeNativeEventFilter(this);
    delete mView.data();
}

void XEmbedTrayItem::SetContent(const QImage& picture, const QString& title)
{
    mPicture = picture;
    mTitle = title;
    if (!mView) {
        // Docked once the current event is done, so that a picture set right after the item
        // was made is the one the tray first sees.
        if (!mDockQueued) {
            mDockQueued = true;
            QMetaObject::invokeMethod(this, [this] {
                mDockQueued = false;
                Dock();
            }, Qt::QueuedConnection);
        }
        return;
    }
    mView->SetContent(mPicture, mTitle);
    const QSize wanted = mView->WantedSize();
    if (wanted == mRequestedSize)
        return;
#if ZENTRILO_X11
    // Ask the tray for the new size: the size hints say what the item needs, and the resize
    // request makes the tray lay its icons out again. Only the size is passed: the tray decides
    // where the item goes (Qt's own resizing would move the window to its screen position,
    // which inside the tray's window is wrong).
    if (xcb_connection_t* c = Connection()) {
        WriteSizeHints(wanted);
        const bool heightChanged = wanted.height() != mRequestedSize.height();
        const uint32_t values[] = {uint32_t(wanted.width()), uint32_t(wanted.height())};
        xcb_configure_window(c, mWindow,
                             XCB_CONFIG_WINDOW_WIDTH | (heightChanged ? XCB_CONFIG_WINDOW_HEIGHT : 0), values);
        xcb_flush(c);
    }
#endif
    mRequestedSize = wanted;
}

void XEmbedTrayItem::SetHighlighted(bool on)
{
    mHighlighted = on;
    if (mView)
        mView->SetHighlighted(on);
}

QRect XEmbedTrayItem::Geometry() const
{
#if ZENTRILO_X11
    xcb_connection_t* c = Connection();
    if (!c || !mDocked || !mWindow)
        return mLastGeometry;
    // The tray has reparented the window, which Qt's own mapping does not follow: ask the
    // server where the window's corner lies on the root window.
    xcb_translate_coordinates_reply_t* position = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, mWindow, mRoot, 0, 0), nullptr);
    xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(c, xcb_get_geometry(c, mWindow), nullptr);
    if (position && size)
        mLastGeometry = QRect(position->dst_x, position->dst_y, size->width, size->height);
    std::free(position);
    std::free(size);
#endif
    return mLastGeometry;
}

void XEmbedTrayItem::Dock()
{
#if ZENTRILO_X11
    xcb_connection_t* c = Connection();
    if (!c || mView)
        return;
    xcb_screen_t* screen = Screen(c);
    const xcb_window_t manager = SelectionOwner(c, mSelectionAtom);
    if (manager == XCB_WINDOW_NONE)
        return;   // no tray now; a MANAGER message brings the next one
    // Hear when this tray ends.
    if (!AddEventMask(c, manager, XCB_EVENT_MASK_STRUCTURE_NOTIFY))
        return;
    mManager = manager;

    // A tray that offers a visual with alpha gets a translucent window; otherwise the window
    // takes its parent's background and paints the picture over what it grabs from there.
    const bool alpha = TrayVisualDepth(c, screen, manager, mVisualAtom) == 32;

    auto* view = new StatusItemView(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint
                                    | Qt::WindowDoesNotAcceptFocus);
    view->setObjectName(QStringLiteral("ZentriloStatusItem"));
    view->setAttribute(Qt::WA_TranslucentBackground, alpha);
    view->SetContent(mPicture, mTitle);
    view->SetHighlighted(mHighlighted);
    connect(view, &StatusItemView::Clicked, this, &XEmbedTrayItem::Clicked);
    const QSize size = view->WantedSize();
    view->resize(size);
    mWindow = uint32_t(view->winId());
    view->setMinimumSize(size);
    view->setBaseSize(size);
    view->setSizeIncrement(1, 1);
    mView = view;
    mRequestedSize = size;
    WriteSizeHints(size);

    if (!alpha) {
        const uint32_t parentRelative = XCB_BACK_PIXMAP_PARENT_RELATIVE;
        xcb_change_window_attributes(c, mWindow, XCB_CW_BACK_PIXMAP, &parentRelative);
        view->SetBackgroundSource([this] { return GrabBackground(); });
    }

    // The dock request goes out before the window is first shown: the tray reparents it and
    // the window is shown once it is inside (see Embedded).
    xcb_client_message_event_t request;
    std::memset(&request, 0, sizeof request);
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = manager;
    request.type = mOpcodeAtom;
    request.data.data32[0] = XCB_CURRENT_TIME;
    request.data.data32[1] = kSystemTrayRequestDock;
    request.data.data32[2] = mWindow;
    xcb_send_event(c, 0, manager, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
    xcb_flush(c);
#endif
}

void XEmbedTrayItem::Undock()
{
    const bool wasDocked = mDocked;
    mDocked = false;
    mWindow = 0;
    if (StatusItemView* view = mView) {
        mView = nullptr;
        // The window may have come back to the root window; it must not show there.
        view->hide();
        view->deleteLater();
    }
    if (wasDocked)
        emit DockedChanged(false);
}

void XEmbedTrayItem::Embedded()
{
    if (!mView || mDocked)
        return;
    mDocked = true;
    mView->show();
    // Showing writes Qt's own size hints; make sure they hold the size asked for now.
    WriteSizeHints(mRequestedSize);
    Geometry();
    emit DockedChanged(true);
}

void XEmbedTrayItem::WriteSizeHints(QSize size)
{
#if ZENTRILO_X11
    xcb_connection_t* c = Connection();
    if (!c || !mWindow)
        return;
    uint32_t hints[kSizeHintFields] = {};
    hints[0] = kSizeHintPSize | kSizeHintPMinSize | kSizeHintPBaseSize;
    hints[3] = hints[5] = hints[15] = uint32_t(size.width());    // width, minimum, base
    hints[4] = hints[6] = hints[16] = uint32_t(size.height());   // height, minimum, base
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, mWindow, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                        32, kSizeHintFields, hints);
    xcb_flush(c);
#else
    Q_UNUSED(size);
#endif
}

QImage XEmbedTrayItem::GrabBackground() const
{
#if ZENTRILO_X11
    xcb_connection_t* c = Connection();
    if (!c || !mDocked || !mWindow || !mView)
        return QImage();
    const QSize size = mView->size();
    if (size.isEmpty())
        return QImage();
    // Let the server paint the parent's background into the window, then read it back.
    xcb_clear_area(c, 0, mWindow, 0, 0, uint16_t(size.width()), uint16_t(size.height()));
    xcb_generic_error_t* error = nullptr;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, mWindow, 0, 0, uint16_t(size.width()),
                      uint16_t(size.height()), ~0u),
        &error);
    std::free(error);
    if (!reply)
        return QImage();

    const xcb_setup_t* setup = xcb_get_setup(c);
    int bitsPerPixel = 0;
    int scanlinePad = 0;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == reply->depth) {
            bitsPerPixel = f.data->bits_per_pixel;
            scanlinePad = f.data->scanline_pad;
        }
    }
    QImage image;
    // The common case: 24-bit colour in 32-bit pixels, least significant byte first, which is
    // QImage's RGB32 layout in memory. Other layouts fall back to the palette.
    if (reply->depth == 24 && bitsPerPixel == 32 && scanlinePad > 0
        && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) {
        const int stride = ((size.width() * bitsPerPixel + scanlinePad - 1) / scanlinePad) * scanlinePad / 8;
        const int length = xcb_get_image_data_length(reply);
        if (length >= stride * size.height()) {
            image = QImage(size, QImage::Format_RGB32);
            const uint8_t* data = xcb_get_image_data(reply);
            for (int y = 0; y < size.height(); ++y)
                std::memcpy(image.scanLine(y), data + y * stride, size_t(size.width()) * 4);
        }
    }
    std::free(reply);
    return image;
#else
    return QImage();
#endif
}

bool XEmbedTrayItem::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
#if ZENTRILO_X11
    if (eventType != "xcb_generic_event_t")
        return false;
    // Most of the work is done after the event has been handled, outside Qt's event processing.
    auto later = [this](void (XEmbedTrayItem::*step)()) {
        QMetaObject::invokeMethod(this, step, Qt::QueuedConnection);
    };
    auto* event = static_cast<xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (m->format != 32)
            break;
        if (m->type == mManagerAtom && m->window == mRoot && m->data.data32[1] == mSelectionAtom) {
            // A (new) tray took the selection: dock there, leaving an older tray first.
            if (!mView || m->data.data32[2] != mManager) {
                later(&XEmbedTrayItem::Undock);
                later(&XEmbedTrayItem::Dock);
            }
        } else if (m->type == mXEmbedAtom && mWindow && m->window == mWindow
                   && m->data.data32[1] == kXEmbedEmbeddedNotify) {
            Embedded();
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        auto* d = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
        if (mManager && d->window == mManager) {
            mManager = 0;
            later(&XEmbedTrayItem::Undock);
        }
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        auto* r = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
        if (mWindow && r->window == mWindow) {
            if (r->parent == mRoot) {
                later(&XEmbedTrayItem::Undock);
            } else {
                // Shown right away, before the tray maps the window: Qt must see the window
                // shown by itself first.
                Embedded();
            }
        }
        break;
    }
    default:
        break;
    }
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false;
}
