/*
 * Paints a picture and title into one widget and reports presses on it. Setters store state and
 * schedule a repaint; they leave the widget's size alone, so the owner compares WantedSize with
 * the size it last requested. Painting centres by that same measurement, so the two must agree on
 * the gaps.
 */
#include "StatusItemView.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// The height of an item without a picture: the height of the status pictures.
constexpr int kDefaultHeight = 16;
// Space between the picture and the title, and on either side of a title.
constexpr int kTitleGap = 4;
}

StatusItemView::StatusItemView(Qt::WindowFlags flags) : QWidget(nullptr, flags)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    // Qt no longer erases before painting, so paintEvent must cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    resize(WantedSize());
}

void StatusItemView::SetContent(const QImage& picture, const QString& title)
{
    mPicture = picture;
    mTitle = title;
    update();
}

void StatusItemView::SetHighlighted(bool on)
{
    if (mHighlighted == on)
        return;
    mHighlighted = on;
    update();
}

QSize StatusItemView::WantedSize() const
{
    int width = mPicture.isNull() ? 0 : mPicture.width();
    int height = mPicture.isNull() ? kDefaultHeight : mPicture.height();
    if (!mTitle.isEmpty()) {
        const QFontMetrics metrics(font());
        // The factor tests the picture's width alone: picture 20 and text 30 give 20 + 30 + 12 =
        // 62, text alone 30 + 8 = 38.
        width += metrics.horizontalAdvance(mTitle) + kTitleGap * (width > 0 ? 3 : 2);
        height = std::max(height, metrics.height());
    }
    return QSize(std::max(width, 1), std::max(height, 1));
}

void StatusItemView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source mode replaces old pixels, alpha included; blending a transparent fill over them would
    // leave the previous picture visible.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QImage behind = mBackground ? mBackground() : QImage();
    if (!behind.isNull())
        painter.drawImage(0, 0, behind);
    else if (testAttribute(Qt::WA_TranslucentBackground))
        painter.fillRect(rect(), Qt::transparent);
    else
        painter.fillRect(rect(), palette().window());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    if (mHighlighted)
        painter.fillRect(rect(), palette().highlight());

    // The content is centred in the slot the widget was given, which may be larger than asked.
    const QSize wanted = WantedSize();
    // Negative when the slot is narrower than wanted, which clips both ends.
    int x = (width() - wanted.width()) / 2;
    if (!mPicture.isNull()) {
        painter.drawImage(x, (height() - mPicture.height()) / 2, mPicture);
        x += mPicture.width() + kTitleGap;
    } else {
        x += kTitleGap;
    }
    if (!mTitle.isEmpty()) {
        painter.setPen(mHighlighted ? palette().highlightedText().color() : palette().windowText().color());
        painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, mTitle);
    }
}

void StatusItemView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        event->accept();
        // Sent on press, not release; other buttons take QWidget's default handling.
        emit Clicked(event->button());
        return;
    }
    QWidget::mousePressEvent(event);
}
