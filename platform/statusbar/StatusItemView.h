#pragma once
// The widget that shows the status item's picture (and its title, when it has one): docked into
// an XEmbed tray, or kept invisible where no real status area is used. The picture keeps its
// own size and is centred in whatever slot the widget is given; a click with the left or the
// right button is reported as Clicked.

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

class StatusItemView : public QWidget {
    Q_OBJECT
public:
    explicit StatusItemView(Qt::WindowFlags flags = Qt::Window);

    // The picture (a null image shows nothing) and the title shown after it (empty: none).
    void SetContent(const QImage& picture, const QString& title);
    const QImage& Picture() const { return mPicture; }

    // Paints the highlight behind the picture (while the item's menu is open).
    void SetHighlighted(bool on);

    // The size the item asks for: the picture's own size, widened by the title. Never empty.
    QSize WantedSize() const;

    // Where the background comes from when the widget has no alpha channel of its own: a
    // function that returns what lies behind the widget (a null image: use the palette).
    void SetBackgroundSource(std::function<QImage()> source) { mBackground = std::move(source); }

signals:
    void Clicked(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage mPicture;
    QString mTitle;
    bool mHighlighted = false;
    std::function<QImage()> mBackground;
};
