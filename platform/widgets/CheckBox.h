#pragma once
// The framework's check box.

#include <QString>
#include <functional>

#include "Control.h"

class QCheckBox;

class CheckBox : public Control {
public:
    CheckBox();
    ~CheckBox() override;

    QString Caption() const;
    void SetCaption(const QString& caption);
    bool Value() const;
    void SetValue(bool on);

    // Raised when the user turns the box on or off.
    std::function<void()> Action;
    virtual void Event_Action();

private:
    QCheckBox* mBox;
};
