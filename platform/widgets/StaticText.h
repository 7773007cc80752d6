#pragma once
// The framework's static text: a label of one line, or of several when it is multi-line (the
// text then wraps at the label's width). Text is shown as written. A single line sits in the
// middle of the label's height, so that it lines up with the check boxes and pop-up menus
// beside it; a multi-line text starts at the label's top.

#include <QColor>
#include <QString>

#include "Control.h"

class QLabel;

class StaticText : public Control {
public:
    enum class Align { Left, Center, Right };

    StaticText();

    QString Text() const;
    void SetText(const QString& text);
    void SetBold(bool bold);
    bool Bold() const;
    // Text size in pixels; 0: the system font's default size.
    void SetTextSize(double size);
    double TextSize() const;
    void SetTextColor(const QColor& color);
    void SetAlignment(Align align);
    Align Alignment() const;
    void SetMultiline(bool multiline);
    bool Multiline() const;

private:
    void ApplyFont();
    void ApplyAlignment();
    QLabel* mLabel;
    bool mBold = false;
    double mTextSize = 0;
    Align mAlign = Align::Left;
};
