// Runs tavik-cli in-process for tests and keeps what it printed.
#pragma once

#include "cli/cli.h"

namespace tavik::cli::harness {

struct Outcome {
  int code;
  QString out, err;
};

inline Outcome RunWith(const QStringList& args) {
  QString out, err;
  QTextStream o(&out), e(&err);
  const int code = Run(args, o, e);
  o.flush();
  e.flush();
  return {code, out, err};
}

// As RunWith, with the environment and installed stores given.
inline Outcome RunIn(const Installation& installation, const QStringList& args) {
  QString out, err;
  QTextStream o(&out), e(&err);
  const int code = Run(args, o, e, installation);
  o.flush();
  e.flush();
  return {code, out, err};
}

}  // namespace tavik::cli::harness
