/*
 * Shows plain text in a QLabel and keeps weight, size and alignment in fields of its own. The
 * setters of these store the new value, then rebuild the label's whole font or alignment, so they
 * can be called in any order.
 */
#include "StaticText.h"

#include <QApplication>
#include <QLabel>

StaticText::StaticText() : Control(new QLabel), mLabel(static_cast<QLabel*>(NativeWidget()))
{
    mLabel->setTextFormat(Qt::PlainText);
    mLabel->setWordWrap(false);
    ApplyAlignment();
    mLabel->setTextInteractionFlags(Qt::NoTextInteraction);
}

QString StaticText::Text() const { return mLabel->text(); }
void StaticText::SetText(const QString& text) { mLabel->setText(text); }

void StaticText::SetBold(bool bold)
{
    mBold = bold;
    ApplyFont();
}

bool StaticText::Bold() const { return mBold; }

void StaticText::SetTextSize(double size)
{
    mTextSize = size;
    ApplyFont();
}

double StaticText::TextSize() const { return mTextSize; }

void StaticText::ApplyFont()
{
    // Starting from the application's font each time lets a size of 0 bring back the default size
    // rather than keep the last one set.
    QFont font = QApplication::font();
    // Rounds to the nearest whole pixel: 11.5 becomes 12, 11.4 becomes 11.
    if (mTextSize > 0)
        font.setPixelSize(int(mTextSize + 0.5));
    font.setBold(mBold);
    mLabel->setFont(font);
}

void StaticText::SetTextColor(const QColor& color)
{
    QPalette palette = mLabel->palette();
    palette.setColor(QPalette::WindowText, color);
    mLabel->setPalette(palette);
}

void StaticText::SetAlignment(Align align)
{
    mAlign = align;
    ApplyAlignment();
}

void StaticText::ApplyAlignment()
{
    Qt::Alignment h = Qt::AlignLeft;
    if (mAlign == Align::Center)
        h = Qt::AlignHCenter;
    else if (mAlign == Align::Right)
        h = Qt::AlignRight;
    // The vertical part follows word wrap, so this has to run again whenever wrapping changes, not
    // only when mAlign does.
    mLabel->setAlignment(h | (mLabel->wordWrap() ? Qt::AlignTop : Qt::AlignVCenter));
}

StaticText::Align StaticText::Alignment() const { return mAlign; }

void StaticText::SetMultiline(bool multiline)
{
    // Must come before ApplyAlignment, which reads the wrap setting back from the label.
    mLabel->setWordWrap(multiline);
    ApplyAlignment();
}
bool StaticText::Multiline() const { return mLabel->wordWrap(); }
