/*
 * Wraps a non-editable QComboBox; a change of its current index, by the user or by code, reaches
 * the Change handler through Event_Change.
 */
#include "PopupMenu.h"

#include <QComboBox>

PopupMenu::PopupMenu() : Control(new QComboBox), mCombo(static_cast<QComboBox*>(NativeWidget()))
{
    mCombo->setEditable(false);
    QObject::connect(mCombo, &QComboBox::currentIndexChanged, mCombo, [this](int) { Event_Change(); });
}

PopupMenu::~PopupMenu()
{
    ReleaseWidget();
}

// The first row added to an empty list becomes the current one, so this can raise Change too.
void PopupMenu::AddRow(const QString& text) { mCombo->addItem(text); }
int PopupMenu::ListCount() const { return mCombo->count(); }
QString PopupMenu::List(int index) const { return mCombo->itemText(index); }
int PopupMenu::ListIndex() const { return mCombo->currentIndex(); }

void PopupMenu::SetListIndex(int index)
{
    // With 3 rows, 2 selects the last one, while 3 or -5 becomes -1, QComboBox's value for no
    // selection.
    mCombo->setCurrentIndex(index >= 0 && index < mCombo->count() ? index : -1);
}

QString PopupMenu::Text() const { return mCombo->currentIndex() < 0 ? QString() : mCombo->currentText(); }

void PopupMenu::Event_Change()
{
    if (Live() && Change)
        Change();
}
