// Argument templates as the programs we start receive them: a template is split into argument
// tokens before any value is put in, so a value holding blanks or quotes stays inside its one
// argument and nothing a repository holds can add or change arguments. Blanks and tabs
// separate tokens, double quotes group (and are removed); a placeholder that may hold blanks
// (a "$%name%" of a tool, a "$name$" of the change hook) stays in its token as a whole.
// Pure functions, thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

enum class PlaceholderForm {
  None,          // no placeholder groups blanks
  ToolAttribute, // "$%" up to the next "%"
  DollarName,    // "$" up to the next "$"
};

std::vector<std::string> SplitArgumentTemplate(std::string_view text, PlaceholderForm form = PlaceholderForm::None);

// The arguments as one line for the log: a token holding a blank, a tab or a quote (or an
// empty one) in double quotes, inner quotes escaped with a backslash.
std::string JoinArgumentsForLog(const std::vector<std::string>& arguments);

}  // namespace dorvane
