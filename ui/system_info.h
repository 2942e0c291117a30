// Which system-information program "System Info..." starts: the first of a fixed
// list found in the directories of the executable search path. The directories
// are passed in, so tests decide what is installed.
#pragma once

#include <QString>
#include <QStringList>

namespace tavik {

inline constexpr char kSysInfoUnavailable[] = "System Information Is Unavailable At This Time";

// The programs tried, in order of preference.
const QStringList& SystemInfoPrograms();

// The directories of a search-path value such as $PATH (empty entries dropped).
QStringList SearchPathDirs(const QString& pathValue);

// The full path of the first program of SystemInfoPrograms() that is an
// executable file in one of `dirs`; empty when there is none.
QString FindSystemInfoProgram(const QStringList& dirs);

}  // namespace tavik
