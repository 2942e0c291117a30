// The event pump over the Qt event loop: lets pending events (clicks on Abort
// or Stop, timers) run at the points a long operation offers. Indexing offers
// one per chunk of text, hundreds of thousands per run, so events are let run
// at most every couple of milliseconds: a click still waits no longer than that.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include "common/ports.h"

namespace tavik {

class QtEventPump final : public EventPump {
 public:
  void ProcessEvents() override {
    if (!QCoreApplication::instance()) return;
    if (m_last.isValid() && m_last.elapsed() < 2) return;
    QCoreApplication::processEvents();
    m_last.start();
  }

 private:
  QElapsedTimer m_last;
};

}  // namespace tavik
