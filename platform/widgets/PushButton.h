#pragma once
// The framework's push button. Neither the default nor the cancel button unless made so:
// Return and Escape press only a button that is.

#include <QString>
#include <functional>

#include "Control.h"

class QPushButton;

class PushButton : public Control {
public:
    PushButton();
    ~PushButton() override;

    QString Caption() const;
    void SetCaption(const QString& caption);
    void SetDefault(bool isDefault);
    void SetCancel(bool isCancel);

    // Raised when the button is pressed.
    std::function<void()> Action;
    virtual void Event_Action();

private:
    QPushButton* mButton;
};
