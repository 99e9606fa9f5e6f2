// lattisan's bash completion, made from the subcommands' descriptions: the commands, their
// options, the values these take, databases for FIL and any file for an output.
#ifndef LAT_VIEWER_CLI_COMPLETION_H_
#define LAT_VIEWER_CLI_COMPLETION_H_

#include <string>

namespace lat {

// The script, for bash-completion's folder of completions.
std::string BashCompletion();

}  // namespace lat

#endif  // LAT_VIEWER_CLI_COMPLETION_H_
