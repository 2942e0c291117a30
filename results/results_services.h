// What the Results tab reaches beyond its widgets: the stores and ports its
// commands work through, and the deposit choice the options own. The program's
// composition root fills it; all of it outlives whoever holds it.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "common/ports.h"
#include "common/shared_state.h"
#include "storage/records.h"
#include "text/word_extraction.h"

namespace tavik {

class ConversionService;
class PersonalStore;
class WordIndex;

struct ResultsServices {
  SharedState& state;
  LogSink& log;
  EventPump& pump;
  PromptPort& prompt;
  WordIndex& wordIndex;
  PersonalStore& personal;
  ConversionService& converter;          // makes a shown file's text and rich view
  std::vector<QueryRecord>& queries;     // the query list the tree keeps in step with
  StopWordTest isStopWord;               // empty: no word is a stop word
  std::function<QString()> depositRoot;  // the volume Copy and Move need room on
  // A deposit directory picked when Copy or Move asked for one becomes the
  // deposit from then on.
  std::function<void(const QString& dir)> chooseDeposit;
};

}  // namespace tavik
