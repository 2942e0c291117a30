// The event pump over the Qt event loop: lets pending events (clicks on Abort
// or Stop, timers) run once at each point a long operation offers.
#pragma once

#include "common/ports.h"

#include <QCoreApplication>

namespace tavik {

class QtEventPump final : public EventPump {
 public:
  void ProcessEvents() override {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
  }
};

}  // namespace tavik
