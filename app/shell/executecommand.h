// The project's post-change command: an outside program the project names, run after a
// requirement was added, changed or deleted. Make decides from the project options whether it
// applies, writes a data file describing the requirement and the change and fills in the
// parameters; Execute runs the program without a window, waits for it and copies its output
// into the debug log. Keep one object on the stack for one change.
//
// Options: "ExecuteCommandFlag" (decimal bits: 1 add, 2 update, 4 delete), "ExecuteCommand"
// (the program), "ExecuteCommandParameter" and "DataFileTemplate" (templates in which
// "$<column heading>$" is the requirement's attribute; the data file also knows
// "$Change Contents$", "$Change Type$" and "$Change Item$", the parameter "$datafile$").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dorvane {

class CDorvaneData;
class DorvaneSession;

class CExecuteCommand {
 public:
  enum ChangeType { kAdd = 0, kDelete = 1, kUpdate = 2 };
  enum ChangeItem { kRequirement = 0, kRequirementAttribute = 1, kComments = 2, kFiles = 3, kMember = 4 };

  CExecuteCommand(CDorvaneData& data, DorvaneSession& session) : data_(data), session_(session) {}
  virtual ~CExecuteCommand() = default;

  // True when the command is ready to run. The last argument is kept for the callers' form.
  bool Make(int32_t tlaid, int changeType, int changeItem, int unused = -1);
  // True when there was nothing to run or the program ran; false when it could not start.
  bool Execute();

  // The template with "$<column heading>$" replaced by the requirement's attributes; other
  // names keep their dollars. False for an odd number of "$" or a missing requirement.
  bool ReplaceVariable(int32_t tlaid, const std::string& text, std::string& out);
  // The lines of the requirement's latest history entry (only for kRequirementAttribute).
  bool GetChangeString(int32_t tlaid, int changeType, int changeItem, std::string& out);
  // The text written as UTF-16LE without byte-order mark into a new temporary ".txt" file.
  bool ToFile(const std::string& text, std::string& path);

  // The program and its arguments as Execute starts them: the parameter text split at blanks,
  // double quotes grouping (no shell sees it).
  std::vector<std::string> CommandArguments() const;

  bool IsActive() const { return m_bActive; }
  const std::string& CommandText() const { return m_strCommand; }
  const std::string& ParameterText() const { return m_strParameter; }

 private:
  CDorvaneData& data_;
  DorvaneSession& session_;
  bool m_bActive = false;
  std::string m_strCommand;
  std::string m_strParameter;
};

}  // namespace dorvane
