#pragma once
// A status item docked into the XEmbed system tray of the X11 display (the freedesktop.org
// system tray protocol). The item is a StatusItemView of the picture's own size: its size hints
// ask the tray for exactly that slot, and a change of size is passed on to the tray, which lays
// its icons out again. When the tray goes away the item waits for the next one and docks there.

#include <QAbstractNativeEventFilter>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <cstdint>

class StatusItemView;

class XEmbedTrayItem : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // True when the program runs on X11 and a system tray owns the tray selection of its screen.
    static bool TrayExists();

    XEmbedTrayItem();
    ~XEmbedTrayItem() override;

    // The picture and title to show. Docks the item when it is not docked yet and a tray exists.
    void SetContent(const QImage& picture, const QString& title);
    void SetHighlighted(bool on);

    // Whether the tray has taken the item in.
    bool IsDocked() const { return mDocked; }
    // Where the tray put the item, in screen coordinates; the last known place while the item
    // is not docked, and an empty rectangle before it was ever docked.
    QRect Geometry() const;
    // The docked widget (nullptr while there is none).
    StatusItemView* View() const { return mView; }

signals:
    void Clicked(Qt::MouseButton button);
    void DockedChanged(bool docked);

protected:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void Dock();
    void Undock();
    void Embedded();
    void WriteSizeHints(QSize size);
    QImage GrabBackground() const;

    QImage mPicture;
    QString mTitle;
    bool mHighlighted = false;

    QPointer<StatusItemView> mView;
    bool mDocked = false;
    bool mDockQueued = false;
    QSize mRequestedSize;
    mutable QRect mLastGeometry;

    uint32_t mRoot = 0;
    uint32_t mWindow = 0;
    uint32_t mManager = 0;
    uint32_t mSelectionAtom = 0;
    uint32_t mOpcodeAtom = 0;
    uint32_t mManagerAtom = 0;
    uint32_t mVisualAtom = 0;
    uint32_t mXEmbedAtom = 0;
};
