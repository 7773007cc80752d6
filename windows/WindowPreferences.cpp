/*
 * Copies settings from App().PrefsDictionary into check boxes and menus when the window opens, and
 * back again only on "Save". The constructor builds the controls with start values, which
 * SetUpControls then replaces from the settings. The tables of sources and intervals feed the
 * menus and also drive the matching between menu text and stored text. Saving also adds or removes
 * the login item, then restarts the timers and requests fresh stock data.
 */
#include "WindowPreferences.h"

#include "App.h"
#include "PlaceUnderStatusItem.h"
#include "CheckBox.h"
#include "ClassLoginItemsHandler.h"
#include "Dictionary.h"
#include "MessageDialog.h"
#include "NSStatusItemMBS.h"
#include "PopupMenu.h"
#include "PushButton.h"
#include "Separator.h"
#include "StaticText.h"
#include "TextFunctions.h"

namespace {
const int kWidth = 432;
const int kHeight = 359;

// Menu order. The name itself is what gets stored, so a changed spelling no longer matches
// settings saved earlier, and the order decides which source is the fallback.
const char* const kSources[] = {"Yahoo Finance", "Google Finance", "MSN Money",
                                "MarketWatch",   "CNN Money",      "Reuters"};

// Pairs the text shown in the menu with the text stored in the settings.
struct Interval {
    const char* item;
    const char* minutes;
};
// The menu is filled in this order, so index i here is also menu row i; loading relies on that.
// Saving searches by item text, so each item must be unique.
const Interval kIntervals[] = {{"1 minute", "1"},    {"5 minutes", "5"},   {"10 minutes", "10"},
                               {"15 minutes", "15"}, {"30 minutes", "30"}, {"1 hour", "60"}};

QString Setting(const char* key)
{
    return VariantToText(App().PrefsDictionary->Value(QString::fromLatin1(key)));
}

// Changes only the dictionary; UpdatePrefsDictionary calls SavePrefs once after all the
// assignments.
void Assign(const char* key, const QString& value)
{
    App().PrefsDictionary->SetValue(QString::fromLatin1(key), value);
}

// SetUpControls compares with exactly "True", including case, so any other stored text reads as
// off.
QString YesNo(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}
}

std::shared_ptr<class WindowPreferences> WindowPreferences()
{
    return ImplicitInstance<class WindowPreferences>();
}

WindowPreferences::WindowPreferences()
    : Window(Frame::ModalDialog, kWidth, kHeight, QStringLiteral("Zentrilo Preferences"))
{
    CreateControls();
}

void WindowPreferences::CreateControls()
{
    // The helpers take the member pointer by reference, so each call both creates the control and
    // stores it in the window.
    auto label = [this](std::shared_ptr<StaticText>& control, const char* text, int l, int t, int w, int h,
                        bool multiline) {
        control = std::make_shared<StaticText>();
        AddControl(control, l, t, w, h);
        control->SetText(QString::fromUtf8(text));
        control->SetBold(true);
        control->SetTextColor(QColor(0, 0, 0));
        control->SetMultiline(multiline);
    };
    auto box = [this](std::shared_ptr<CheckBox>& control, const char* caption, int l, int t, int w, int h,
                      bool on) {
        control = std::make_shared<CheckBox>();
        AddControl(control, l, t, w, h);
        control->SetCaption(QString::fromUtf8(caption));
        control->SetValue(on);
    };
    auto button = [this](std::shared_ptr<PushButton>& control, const char* caption, int l, int t, int w, int h) {
        control = std::make_shared<PushButton>();
        AddControl(control, l, t, w, h);
        control->SetCaption(QString::fromUtf8(caption));
    };

    label(StaticText1, "Show in Menubar:", 26, 25, 133, 20, false);
    box(CheckBoxStockSymbol, "Stock Symbol", 171, 25, 111, 20, true);
    box(CheckBoxStockPrice, "Stock Price", 294, 25, 122, 20, true);
    box(CheckBoxDaysChange, "Day's Change", 171, 53, 111, 20, true);
    box(CheckBoxUsePercentage, "Percent Change", 294, 53, 122, 20, false);
    box(CheckBoxUseGreyscale, "Use Greyscale", 171, 89, 122, 20, false);

    PopupMenuMoreInfoSource = std::make_shared<PopupMenu>();
    AddControl(PopupMenuMoreInfoSource, 171, 147, 180, 20);
    for (const char* source : kSources)
        PopupMenuMoreInfoSource->AddRow(QString::fromLatin1(source));
    PopupMenuMoreInfoSource->SetListIndex(0);

    PopupMenuUpdateFrequency = std::make_shared<PopupMenu>();
    AddControl(PopupMenuUpdateFrequency, 171, 195, 159, 20);
    for (const Interval& interval : kIntervals)
        PopupMenuUpdateFrequency->AddRow(QString::fromLatin1(interval.item));
    // This row remains when the stored interval matches nothing: the window then shows "1 minute",
    // and "Save" stores "1".
    PopupMenuUpdateFrequency->SetListIndex(0);

    box(CheckBoxUpdateAutocheck, "Check on Startup", 171, 241, 149, 20, true);
    box(CheckBoxStartAtLogin, "Start at Login", 171, 282, 149, 20, true);
    button(PushButton2, "Cancel", 240, 319, 80, 20);
    button(PushButton1, "Save", 332, 319, 80, 20);
    label(StaticText2, "Source for More Information:", 26, 142, 124, 37, true);
    label(StaticText3, "Update Frequency:", 26, 196, 133, 20, false);
    label(StaticText4, "Software Updates:", 26, 241, 133, 20, false);
    label(StaticText5, "Colors:", 26, 89, 133, 36, true);
    label(StaticText6, "Login:", 26, 282, 133, 20, false);

    Separator1 = std::make_shared<Separator>();
    AddControl(Separator1, 26, 115, 386, 22);

    PushButton2->Action = [this] { PushButton2_Action(); };
    PushButton1->Action = [this] { PushButton1_Action(); };
}

void WindowPreferences::Event_Open()
{
    App().BringAppToFront();
    // Placed once; the window does not follow the status item while it is open.
    PlaceUnderStatusItem(*this);
    SetUpControls();
}

// Only sets controls; nothing is written to the settings here, even where a fallback is chosen.
void WindowPreferences::SetUpControls()
{
    const QString yes = QStringLiteral("True");
    CheckBoxStockSymbol->SetValue(Setting("showsymbol") == yes);
    CheckBoxStockPrice->SetValue(Setting("showprice") == yes);
    CheckBoxDaysChange->SetValue(Setting("showchange") == yes);
    CheckBoxUseGreyscale->SetValue(Setting("greyscale") == yes);
    CheckBoxUsePercentage->SetValue(Setting("percentage") == yes);

    // The first source of that name; the last one, "Reuters", when none matches.
    const QString source = Setting("moreinfo");
    for (int i = 0; i < PopupMenuMoreInfoSource->ListCount(); ++i) {
        // The row has to be selected first, because Text() is used to read the current row. For
        // "MSN Money" the loop stops at i = 2 and leaves that row selected.
        PopupMenuMoreInfoSource->SetListIndex(i);
        if (source == PopupMenuMoreInfoSource->Text())
            break;
    }

    // An interval that is none of the six leaves the selection as made.
    const QString minutes = Setting("updatefrequency");
    for (int i = 0; i < int(std::size(kIntervals)); ++i) {
        // Compares the stored minutes, not the menu text: "15" matches at i = 3 and selects "15
        // minutes".
        if (minutes == QLatin1String(kIntervals[i].minutes)) {
            PopupMenuUpdateFrequency->SetListIndex(i);
            break;
        }
    }

    CheckBoxUpdateAutocheck->SetValue(Setting("autocheck") == yes);

    // A stored "True" is taken as it is. Otherwise the handler is asked, so the box is also ticked
    // when a login item exists although the setting does not say so.
    if (Setting("startatlogin") == yes) {
        CheckBoxStartAtLogin->SetValue(true);
    } else {
        auto handler = std::make_shared<ClassLoginItemsHandler>();
        CheckBoxStartAtLogin->SetValue(handler->AppAlreadyALoginItem());
    }
}

void WindowPreferences::PushButton1_Action()
{
    // Only these three boxes count as items to show; percentage and greyscale do not satisfy the
    // check. Returning here leaves the window open and the settings unchanged.
    if (!CheckBoxDaysChange->Value() && !CheckBoxStockPrice->Value() && !CheckBoxStockSymbol->Value()) {
        MsgBox(QStringLiteral("You must check at least one item to be shown in the menubar."));
        return;
    }
    // The new settings are stored before the stock data is requested and before the window closes.
    UpdatePrefsDictionary();
    App().GetStockData();
    Close();
}

// There is nothing to undo, since the controls do not touch the dictionary until "Save".
void WindowPreferences::PushButton2_Action()
{
    Close();
}

void WindowPreferences::UpdatePrefsDictionary()
{
    Assign("showsymbol", YesNo(CheckBoxStockSymbol->Value()));
    Assign("showprice", YesNo(CheckBoxStockPrice->Value()));
    Assign("showchange", YesNo(CheckBoxDaysChange->Value()));
    Assign("greyscale", YesNo(CheckBoxUseGreyscale->Value()));
    Assign("percentage", YesNo(CheckBoxUsePercentage->Value()));
    Assign("moreinfo", PopupMenuMoreInfoSource->Text());

    // Translates the menu text back to minutes: "1 hour" is stored as "60". If no item matched,
    // the stored interval would stay as it was.
    const QString item = PopupMenuUpdateFrequency->Text();
    for (const Interval& interval : kIntervals)
        if (item == QLatin1String(interval.item))
            Assign("updatefrequency", QString::fromLatin1(interval.minutes));

    Assign("autocheck", YesNo(CheckBoxUpdateAutocheck->Value()));

    // Runs on each save, whether or not the box was changed, so the setting and the request to the
    // handler always go the same way.
    auto handler = std::make_shared<ClassLoginItemsHandler>();
    if (CheckBoxStartAtLogin->Value()) {
        Assign("startatlogin", QStringLiteral("True"));
        handler->AddLoginItem();
    } else {
        Assign("startatlogin", QStringLiteral("False"));
        handler->RemoveLoginItem();
    }

    // Comes after all nine assignments, so one save covers them all, and the timers are set once
    // the new interval is in the dictionary.
    App().SavePrefs();
    App().SetTimers();
}
