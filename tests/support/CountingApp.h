#pragma once
// A TestApp that counts the connectivity tests and their answers.

#include <functional>

#include "TestApp.h"

class CountingApp : public TestApp {
public:
    void ConnectionAvailable(std::function<void(bool)> answer) override
    {
        ++tests;
        App::ConnectionAvailable([this, answer](bool available) {
            ++answers;
            answer(available);
        });
    }
    int tests = 0;
    int answers = 0;
};
