// A Session for the test and the screenshot tool, whichever ports its
// constructor takes (the event pump joined them as the session grew).
#pragma once

#include <memory>
#include <type_traits>

#include "app/message_log.h"
#include "app/session.h"
#include "options/clock.h"

namespace tavik {

// A template, so only the branch that fits the constructor is ever compiled.
template <typename S = Session>
std::unique_ptr<S> MakeSession(SharedState& state, MessageLog& log, EventPump& pump, PromptPort& prompt,
                               const Clock& clock) {
  if constexpr (std::is_constructible_v<S, SharedState&, MessageLog&, EventPump&, PromptPort&, const Clock&>)
    return std::make_unique<S>(state, log, pump, prompt, clock);
  else
    return std::make_unique<S>(state, log, prompt, clock);
}

}  // namespace tavik
