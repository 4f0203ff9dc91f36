/*
 * Prepares and starts the outside program that a project names for requirement changes. Make reads
 * the session options, writes the data file and builds the argument list, and Execute uses what
 * Make left in the members, so Make has to come first. Execute settles the local user's approval,
 * starts the process and hands it to a detached thread that waits for it and copies its output to
 * the trace log. The thread and WaitForCompletion share one Completion object, which lets the
 * CExecuteCommand go away while the program still runs.
 */
#include "shell/executecommand.h"

#include "data/differencename.h"

#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <mutex>
#include <thread>

#include "data/columns/attributeitem.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/columns/multilanguagesettings.h"
#include "data/columns/userattributes.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "platform/com/variant.h"
#include "platform/text/utf.h"
#include "platform/win/process.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/profile.h"
#include "shell/programs/argumenttokens.h"
#include "shell/tempfiles.h"
#include "shell/tracelog.h"
#include "tessaly/requirement.h"
#include "tessaly/requirementlog.h"

namespace dorvane {

namespace com = valdo::com;

namespace {

constexpr uint32_t kChangeContentsName = 465;
constexpr uint32_t kChangeTypeName = 466;
constexpr uint32_t kChangeItemName = 470;
constexpr uint32_t kDefaultDataFile = 473;
constexpr int32_t kDetailAttribute = 185;
constexpr int32_t kLastUpdatedAttribute = 183;
constexpr int32_t kUpdatedByAttribute = 222;

uint32_t ChangeTypeString(int type) { return type == CExecuteCommand::kAdd ? 467 : type == CExecuteCommand::kDelete ? 468 : 469; }
uint32_t ChangeItemString(int item) {
  static constexpr uint32_t kItems[] = {592, 471, 187, 186, 130};
  return item >= 0 && item <= 4 ? kItems[item] : 0;
}

size_t DollarCount(const std::string& text) {
  size_t dollars = 0;
  for (char c : text) dollars += c == '$';
  return dollars;
}

// The approval of one command for one project: "1" or "0", a line feed, the command and its
// parameter template as they were shown.
std::string ApprovalSubject(const std::string& command, const std::string& parameterTemplate) {
  return command + "\n" + parameterTemplate;
}

com::ComPtr<tessaly::_Requirement> RequirementOf(CDorvaneData& data, int32_t tlaid) {
  com::ComPtr<com::IDispatch> element = data.GetElementByTLAID(tlaid);
  return element ? element.As<tessaly::_Requirement>() : com::ComPtr<tessaly::_Requirement>();
}

}  // namespace

// A false result covers both "not wanted for this change" and "could not be prepared"; only the
// second is logged. Adding or deleting an attribute and updating a whole requirement are turned
// away before any option is read. The change type is mapped to a flag bit, not used as one: with
// the option "5", adds (1) and deletes (4) run, while an update (2) gives 5 & 2 = 0 and does not.
// An empty option reads as 0, which switches all three off.
bool CExecuteCommand::Make(int32_t tlaid, int changeType, int changeItem, int) {
  const bool attributeItem = changeItem == kRequirementAttribute;
  if (((changeType == kAdd || changeType == kDelete) && attributeItem) ||
      (changeType == kUpdate && changeItem == kRequirement)) {
    m_bActive = false;
    return false;
  }
  const int bit = changeType == kAdd ? 1 : changeType == kDelete ? 4 : 2;
  const long flags = std::strtol(session_.Option("ExecuteCommandFlag").c_str(), nullptr, 10);
  m_bActive = (flags & bit) != 0;
  if (!m_bActive) return false;

  m_strCommand = session_.Option("ExecuteCommand");
  const std::string parameterTemplate = session_.Option("ExecuteCommandParameter");
  // Clearing m_bActive matters as much as the result: a later Execute then returns at once instead
  // of starting a half-prepared command.
  auto fail = [this](const char* line) {
    TraceLog("%s", line);
    m_bActive = false;
    return false;
  };
  if (m_strCommand.empty()) return fail("CExecuteCommand::Make Command String Is Empty");

  std::string dataTemplate = session_.Option("DataFileTemplate");
  // The key's presence is tested, not the text, so a template stored as empty stays empty and only
  // an absent one gets the default.
  if (!session_.OptionMap.count("DataFileTemplate")) dataTemplate = ResourceString(kDefaultDataFile);
  // The change lines go in during the one pass over the template, so a value that holds a
  // change name is not rewritten.
  std::string changes;
  // A failure here is held back until the template pass is done, so a requirement that cannot be
  // found is logged as the ReplaceVariable failure.
  const bool changesRead = GetChangeString(tlaid, changeType, changeItem, changes);
  const std::map<std::string, std::string> changeNames{
      {ResourceString(kChangeContentsName), changes},
      {ResourceString(kChangeTypeName), ResourceString(ChangeTypeString(changeType))},
      {ResourceString(kChangeItemName), ResourceString(ChangeItemString(changeItem))}};
  std::string dataText;
  if (!ReplaceVariable(tlaid, dataTemplate, dataText, changesRead ? changeNames : std::map<std::string, std::string>{}))
    return fail("CExecuteCommand::Make ReplaceVariable NG");
  if (!changesRead) return fail("CExecuteCommand::Make GetChangeString NG");

  std::string dataFile;
  if (!ToFile(dataText, dataFile)) return fail("CExecuteCommand::Make ToFile NG");
  // The parameters are split before anything is put in: a value stays inside its argument.
  m_strParameterTemplate = parameterTemplate;
  // The first element is the program itself; the log line built below therefore starts from the
  // second.
  m_arguments = {m_strCommand};
  if (DollarCount(parameterTemplate) % 2 != 0) return fail("CExecuteCommand::Make ReplaceVariable Parameter NG");
  for (const std::string& token : SplitArgumentTemplate(parameterTemplate, PlaceholderForm::DollarName)) {
    std::string argument;
    if (!ReplaceVariable(tlaid, token, argument, {{"datafile", dataFile}}))
      return fail("CExecuteCommand::Make ReplaceVariable Parameter NG");
    m_arguments.push_back(argument);
  }
  m_strParameter = JoinArgumentsForLog(std::vector<std::string>(m_arguments.begin() + 1, m_arguments.end()));
  return true;
}

bool CExecuteCommand::ReplaceVariable(int32_t tlaid, const std::string& text, std::string& out) {
  return ReplaceVariable(tlaid, text, out, {});
}

// Walks the text once, copying plain stretches and resolving each "$name$" first as a column
// heading, then in extras. With a column "ID" of value 7, "$ID$ $$ $x$" becomes "7 $$ $x$": a
// doubled dollar and an unknown name stay as written. Each step consumes two dollars, so the even
// count checked at the start guarantees that a closing one is found. out is cleared before text is
// read, so the two must not be the same string.
bool CExecuteCommand::ReplaceVariable(int32_t tlaid, const std::string& text, std::string& out,
                                      const std::map<std::string, std::string>& extras) {
  out.clear();
  if (DollarCount(text) % 2 != 0) return false;
  com::ComPtr<tessaly::_Requirement> requirement = RequirementOf(data_, tlaid);
  if (!requirement) return false;

  const CAttributeListRequirementFactory* columns = data_.m_pRequirementAttributeFactory.get();
  size_t at = 0;
  for (size_t open = text.find('$'); open != std::string::npos; open = text.find('$', at)) {
    out.append(text, at, open - at);
    if (open + 1 < text.size() && text[open + 1] == '$') {
      out += "$$";
      at = open + 2;
      continue;
    }
    const size_t close = text.find('$', open + 1);
    const std::string name = text.substr(open + 1, close - open - 1);
    const CAttributeItem* column = columns ? columns->GetAttrByHeaderText(name) : nullptr;
    auto extra = extras.find(name);
    if (column)
      out += requirement->GetAttributeString(column->GetId());
    else if (extra != extras.end())
      out += extra->second;
    else
      out += "$" + name + "$";
    at = close + 1;
  }
  out.append(text, at);
  return true;
}

// For items other than an attribute change, the result is true with empty text, and the
// requirement is not even looked up. An empty history also counts as success; a missing
// requirement, history or last entry does not.
bool CExecuteCommand::GetChangeString(int32_t tlaid, int, int changeItem, std::string& out) {
  out.clear();
  if (changeItem > kMember) return false;
  if (changeItem != kRequirementAttribute) return true;
  com::ComPtr<tessaly::_Requirement> requirement = RequirementOf(data_, tlaid);
  if (!requirement) return false;
  com::ComPtr<tessaly::_RequirementLogList> history = requirement->GetRequirementLogList();
  if (!history) return false;
  const int32_t count = history->Count();
  if (count <= 0) return true;
  com::ComPtr<tessaly::_RequirementLog> last = history->GetAt(count - 1);
  if (!last) return false;
  // Differences that cannot be read are skipped, not treated as failure, so the text may hold
  // fewer lines than the entry has differences.
  for (int16_t i = 0, n = last->GetDifferenceCount(); i < n; ++i) {
    com::Variant term, before, after;
    if (!last->GetDifference(i, term, before, after)) continue;
    const int32_t number = static_cast<int32_t>(std::strtol(term.ToString().c_str(), nullptr, 10));
    if (number == kLastUpdatedAttribute || number == kUpdatedByAttribute) continue;
    const std::string name = DifferenceAttributeName(session_, number);
    // Attribute 185 gets quotes around its values: old a and new b give name : "a" -> "b", where
    // others give name : a -> b.
    const char* format = number == kDetailAttribute ? "%s : \"%s\" -> \"%s\"\r\n" : "%s : %s -> %s\r\n";
    out += FormatText(format, name.c_str(), before.ToString().c_str(), after.ToString().c_str());
  }
  return true;
}

bool CExecuteCommand::ToFile(const std::string& text, std::string& path) {
  try {
    path = MakeTempFileName() + ".txt";
  } catch (const std::exception&) {
    return false;
  }
  // Binary mode is needed for UTF-16: newline translation on Windows would put a single byte
  // before each 0x0A byte and shift all the 16-bit units after it.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  const std::string bytes = valdo::text::Utf8ToUtf16LeBytes(text);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The write is buffered, so a full disk may show only at the flush; its state is the result.
  return static_cast<bool>(file.flush());
}

// Held by shared_ptr on both sides, so either may end first. The done flag covers a Finish that
// comes before anyone waits.
struct CExecuteCommand::Completion {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  void Finish() {
    std::lock_guard lock(mutex);
    done = true;
    changed.notify_all();
  }
};

std::string ExecuteCommandApprovalKey(const std::string& projectGuid) { return "ExecuteCommandApproval" + projectGuid; }

// Stores the answer together with the command and template it was given for. There is one key per
// project, so a new answer replaces the last one.
void SetExecuteCommandApproval(const std::string& projectGuid, const std::string& command,
                               const std::string& parameterTemplate, bool approved) {
  WriteProfileString(kSettingsSection, ExecuteCommandApprovalKey(projectGuid),
                     (approved ? "1\n" : "0\n") + ApprovalSubject(command, parameterTemplate));
}

bool CExecuteCommand::WaitForCompletion(std::chrono::milliseconds timeout) const {
  if (!completion_) return true;
  std::unique_lock lock(completion_->mutex);
  return completion_->changed.wait_for(lock, timeout, [this] { return completion_->done; });
}

bool CExecuteCommand::Execute() {
  if (!m_bActive) return true;
  // The command comes with the project: a project from elsewhere must not run a program here
  // unless the user said so for this project and this very command.
  const std::string key = ExecuteCommandApprovalKey(data_.GetProjectGUID());
  const std::string subject = ApprovalSubject(m_strCommand, m_strParameterTemplate);
  const std::string stored = GetProfileString(kSettingsSection, key, "");
  // The stored text has three outcomes. "1" with this very command and template runs it, "0" with
  // the same text declines without asking, and anything else, such as no entry or an edited
  // template, asks again and records the answer.
  bool approved = stored == "1\n" + subject;
  if (!approved && stored != "0\n" + subject) {
    // The question shows the template with its variables unfilled, because that is the text the
    // answer is stored for.
    std::vector<std::string> shown{m_strCommand};
    for (const std::string& t : SplitArgumentTemplate(m_strParameterTemplate, PlaceholderForm::DollarName)) shown.push_back(t);
    approved = ShowMessageBox("This project runs a command after requirements change:\n\n" +
                                  JoinArgumentsForLog(shown) + "\n\nAllow this command to run for this project?",
                              valdo::win::MB_YESNO | valdo::win::MB_ICONQUESTION) == valdo::win::IDYES;
    SetExecuteCommandApproval(data_.GetProjectGUID(), m_strCommand, m_strParameterTemplate, approved);
  }
  if (!approved) {
    TraceLog("CExecuteCommand::Execute not approved [%s]", m_strCommand.c_str());
    return true;
  }

  std::string logPath;
  try {
    logPath = MakeTempFileName() + ".log";
  } catch (const std::exception&) {
    return false;
  }
  // The temporary stream creates an empty file and closes it at once, so an unwritable path is
  // noticed before a process starts.
  if (!std::ofstream(logPath, std::ios::trunc)) return false;
  TraceLog("CExecuteCommand::Execute [%s]", ("\"" + m_strCommand + "\" " + m_strParameter).c_str());
  valdo::win::ProcessOptions options;
  options.outputFile = logPath;
  std::unique_ptr<valdo::win::Process> process;
  try {
    process = valdo::win::Process::Start(m_arguments, options);
  } catch (const std::exception&) {
    TraceLog("CExecuteCommand::Execute NG");
    return false;
  }
  const int limit = GetProfileInt(kSettingsSection, "ExecuteCommandTimeout", 60);
  completion_ = std::make_shared<Completion>();
  // Everything is captured by value and nothing through this, as the command object may be gone
  // before the program ends. A limit of zero or below waits 60 seconds. Both ways out call Finish,
  // or WaitForCompletion would sit out its whole timeout.
  std::thread([process = std::move(process), logPath, limit, completion = completion_]() mutable {
    if (!process->Wait(std::chrono::seconds(limit > 0 ? limit : 60))) {
      TraceLog("CExecuteCommand::Execute still running after %d s, left running [%d]", limit, process->Id());
      completion->Finish();
      return;
    }
    TraceLog("CExecuteCommand::Execute Success");
    std::ifstream log(logPath, std::ios::binary);
    for (std::string line; std::getline(log, line);) {
      // The file is read in binary, so lines ending in "\r\n" keep their "\r" after getline; it is
      // cut off before logging.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      TraceLog("CExecuteCommand::Execute log [%s]", line.c_str());
    }
    completion->Finish();
  }).detach();
  return true;
}

}  // namespace dorvane
