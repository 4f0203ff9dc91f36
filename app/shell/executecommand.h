// The project's post-change command: an outside program the project names, run after a
// requirement was added, changed or deleted. Make decides from the project options whether it
// applies, writes a data file describing the requirement and the change and fills in the
// parameters; Execute runs the program without a window, waits for it and copies its output
// into the debug log. Keep one object on the stack for one change.
//
// The program runs only after the local user approved it for this project (asked once per
// project GUID and command, kept in the setting "ExecuteCommandApproval<GUID>"), because the
// command comes with the project. Execute does not wait on the calling thread: a watcher
// waits up to the setting "ExecuteCommandTimeout" (seconds, default 60), then logs the output,
// or leaves a program that still runs and logs that.
//
// Options: "ExecuteCommandFlag" (decimal bits: 1 add, 2 update, 4 delete), "ExecuteCommand"
// (the program), "ExecuteCommandParameter" and "DataFileTemplate" (templates in which
// "$<column heading>$" is the requirement's attribute; the data file also knows
// "$Change Contents$", "$Change Type$" and "$Change Item$", the parameter "$datafile$").
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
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
  // The same, in the same pass also the names of `extras` (after the column headings).
  // Inserted values are never searched again.
  bool ReplaceVariable(int32_t tlaid, const std::string& text, std::string& out,
                       const std::map<std::string, std::string>& extras);
  // The lines of the requirement's latest history entry (only for kRequirementAttribute).
  bool GetChangeString(int32_t tlaid, int changeType, int changeItem, std::string& out);
  // The text written as UTF-16LE without byte-order mark into a new temporary ".txt" file.
  bool ToFile(const std::string& text, std::string& path);

  // The program and its arguments as Execute starts them: the parameter template split at
  // blanks (double quotes grouping) before its variables were filled in; no shell sees them.
  std::vector<std::string> CommandArguments() const { return m_arguments; }
  // Waits until the started program's output is in the log (or it was left running); true
  // when that happened within the timeout or nothing was started.
  bool WaitForCompletion(std::chrono::milliseconds timeout) const;

  bool IsActive() const { return m_bActive; }
  const std::string& CommandText() const { return m_strCommand; }
  const std::string& ParameterText() const { return m_strParameter; }

 private:
  CDorvaneData& data_;
  DorvaneSession& session_;
  bool m_bActive = false;
  std::string m_strCommand;
  std::string m_strParameter;  // the arguments as one line, for the log
  std::string m_strParameterTemplate;
  std::vector<std::string> m_arguments;
  struct Completion;
  std::shared_ptr<Completion> completion_;
};

// The setting that holds the local user's answer for the command of one project.
std::string ExecuteCommandApprovalKey(const std::string& projectGuid);
// Records the answer as the question does, for the command and its parameter template.
void SetExecuteCommandApproval(const std::string& projectGuid, const std::string& command,
                               const std::string& parameterTemplate, bool approved);

}  // namespace dorvane
