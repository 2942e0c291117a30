// The about box's texts: title, version label and description. The version is
// the program's own release number, kept here beside the texts that show it.
#pragma once

#include <QString>

namespace tavik {

struct ProgramVersion {
  int major = 0;
  int minor = 0;
  int revision = 0;
};

inline constexpr ProgramVersion kProgramVersion{1, 0, 0};

// The title shown when the application has none set.
inline constexpr char kDefaultAppTitle[] = "Tavik";

// The description, with its two double blanks.
inline constexpr char kAboutDescription[] =
    "Database, spreadsheet, and document  retrieval utility via standard and intelligent "
    "user-specified search queries.  Supports automatic saving and modifications of user queries.";

// "About " + title.
QString AboutCaption(const QString& title);

// "Version " + major + "." + minor + "." + revision.
QString VersionLabel(ProgramVersion version = kProgramVersion);

}  // namespace tavik
