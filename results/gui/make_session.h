// A Session for the test and the screenshot tool, whichever ports its
// constructor takes (the event pump joined them as the session grew).
#pragma once

#include <memory>
#include <type_traits>

#include "app/message_log.h"
#include "app/session.h"
#include "options/clock.h"

namespace tavik {

inline std::unique_ptr<Session> MakeSession(SharedState& state, MessageLog& log, EventPump& pump,
                                            PromptPort& prompt, const Clock& clock) {
  if constexpr (std::is_constructible_v<Session, SharedState&, MessageLog&, EventPump&, PromptPort&,
                                        const Clock&>)
    return std::make_unique<Session>(state, log, pump, prompt, clock);
  else
    return std::make_unique<Session>(state, log, prompt, clock);
}

}  // namespace tavik
