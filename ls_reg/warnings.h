// Settings the start passed over or could not take as written. Each is said once where the
// user looks: logged as a warning when there is a log, and kept for the program to show
// (lattisan on stderr, the window in its status line).
#ifndef LAT_LS_REG_WARNINGS_H_
#define LAT_LS_REG_WARNINGS_H_

#include <ostream>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace lat {

// Keeps the text and logs it after "ADVARSEL: "; before the log's name is known the line
// waits for LogWaitingWarnings.
void WarnUser(std::string_view text);
// The texts kept since the last ForgetUserWarnings, in the order they came.
const std::vector<Text>& UserWarnings();
// The kept texts as one line for a status line; empty when there are none.
Text UserWarningsLine();
// One line for each, "program: " and its UTF-8, for a program without a window.
void TellUserWarnings(std::ostream& out, std::string_view program);
// Logs the texts that came before the log's name was known.
void LogWaitingWarnings();
void ForgetUserWarnings();

}  // namespace lat

#endif  // LAT_LS_REG_WARNINGS_H_
