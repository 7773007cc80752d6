#include "CheckBox.h"

#include <QCheckBox>

CheckBox::CheckBox() : Control(new QCheckBox), mBox(static_cast<QCheckBox*>(NativeWidget()))
{
    QObject::connect(mBox, &QCheckBox::clicked, mBox, [this] { Event_Action(); });
}

CheckBox::~CheckBox()
{
    ReleaseWidget();
}

QString CheckBox::Caption() const
{
    return mBox->text().replace(QLatin1String("&&"), QLatin1String("&"));
}

void CheckBox::SetCaption(const QString& caption)
{
    mBox->setText(QString(caption).replace(QLatin1Char('&'), QLatin1String("&&")));
}

bool CheckBox::Value() const { return mBox->isChecked(); }
void CheckBox::SetValue(bool on) { mBox->setChecked(on); }

void CheckBox::Event_Action()
{
    if (Live() && Action)
        Action();
}
