/*
 * Builds the About window in its constructor, with the picture on the left and four centred labels
 * on the right. The version label gets its final text in its own Open handler, and opening the
 * window brings the program to the front.
 */
#include "WindowAbout.h"

#include "App.h"
#include "Canvas.h"
#include "ProjectPictures.h"
#include "StaticText.h"

WindowAbout::WindowAbout() : Window(Frame::Document, 562, 307, QStringLiteral("About Zentrilo"))
{
    SetBackColor(QColor(0xff, 0xff, 0xff));

    Canvas1 = std::make_shared<Canvas>();
    AddControl(Canvas1, 12, 31, 249, 256);
    Canvas1->SetBackdrop(IconReflection());
    Canvas1->EraseBackground = true;
    Canvas1->SetAcceptFocus(false);

    // Takes the member by reference and creates the control in it, so a label can be used only
    // after its call.
    auto label = [this](std::shared_ptr<StaticText>& control, const QString& text, double size, int l, int t,
                        int w, int h) {
        control = std::make_shared<StaticText>();
        AddControl(control, l, t, w, h);
        control->SetText(text);
        control->SetTextSize(size);
        control->SetTextColor(QColor(0, 0, 0));
        control->SetAlignment(StaticText::Align::Center);
    };
    label(StaticTextAppName, QStringLiteral("Zentrilo"), 40, 249, 38, 284, 40);
    label(StaticTextVersion, QStringLiteral("Version"), 18, 249, 82, 284, 24);
    label(StaticTextBy, QStringLiteral("by"), 14, 249, 111, 284, 24);
    // Narrower than the labels above but centred on the same line: 281 + 110 and 249 + 142 are
    // both 391.
    label(StaticTextOrvane, QStringLiteral("Orvane"), 18, 281, 137, 220, 46);
    StaticTextOrvane->SetMultiline(true);

    StaticTextVersion->Open = [this] { StaticTextVersion_Open(); };
}

void WindowAbout::StaticTextVersion_Open()
{
    StaticTextVersion->SetText(QStringLiteral("Version ") + App().ShortVersion);
}

void WindowAbout::Event_Open()
{
    App().BringAppToFront();
}
