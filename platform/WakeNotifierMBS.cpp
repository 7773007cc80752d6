/*
 * Valid answers false for each notifier, and Impl holds no state.
 */
#include "WakeNotifierMBS.h"

struct WakeNotifierMBS::Impl {};

WakeNotifierMBS::WakeNotifierMBS() : d(std::make_unique<Impl>()) {}
WakeNotifierMBS::~WakeNotifierMBS() = default;
bool WakeNotifierMBS::Valid() const { return false; }
