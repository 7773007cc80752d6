#pragma once
// Puts the program into the user's login items, takes it out, tells whether it is there.

class ClassLoginItemsHandler {
public:
    virtual ~ClassLoginItemsHandler() = default;
    virtual void AddLoginItem();
    virtual void RemoveLoginItem();
    virtual bool AppAlreadyALoginItem();
};
