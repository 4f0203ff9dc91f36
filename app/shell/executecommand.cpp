#include "shell/executecommand.h"

#include <cstdlib>
#include <exception>
#include <fstream>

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

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

com::ComPtr<tessaly::_Requirement> RequirementOf(CDorvaneData& data, int32_t tlaid) {
  com::ComPtr<com::IDispatch> element = data.GetElementByTLAID(tlaid);
  return element ? element.As<tessaly::_Requirement>() : com::ComPtr<tessaly::_Requirement>();
}

}  // namespace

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
  auto fail = [this](const char* line) {
    TraceLog("%s", line);
    m_bActive = false;
    return false;
  };
  if (m_strCommand.empty()) return fail("CExecuteCommand::Make Command String Is Empty");

  std::string dataTemplate = session_.Option("DataFileTemplate");
  if (!session_.OptionMap.count("DataFileTemplate")) dataTemplate = ResourceString(kDefaultDataFile);
  std::string dataText;
  if (!ReplaceVariable(tlaid, dataTemplate, dataText)) return fail("CExecuteCommand::Make ReplaceVariable NG");
  std::string changes;
  if (!GetChangeString(tlaid, changeType, changeItem, changes)) return fail("CExecuteCommand::Make GetChangeString NG");
  ReplaceAll(dataText, "$" + ResourceString(kChangeContentsName) + "$", changes);
  ReplaceAll(dataText, "$" + ResourceString(kChangeTypeName) + "$", ResourceString(ChangeTypeString(changeType)));
  ReplaceAll(dataText, "$" + ResourceString(kChangeItemName) + "$", ResourceString(ChangeItemString(changeItem)));

  std::string dataFile;
  if (!ToFile(dataText, dataFile)) return fail("CExecuteCommand::Make ToFile NG");
  if (!ReplaceVariable(tlaid, parameterTemplate, m_strParameter))
    return fail("CExecuteCommand::Make ReplaceVariable Parameter NG");
  ReplaceAll(m_strParameter, "$datafile$", dataFile);
  return true;
}

bool CExecuteCommand::ReplaceVariable(int32_t tlaid, const std::string& text, std::string& out) {
  out.clear();
  size_t dollars = 0;
  for (char c : text) dollars += c == '$';
  if (dollars % 2 != 0) return false;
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
    const CAttributeItem* column = nullptr;
    if (columns)
      for (const CAttributeItem* item : columns->AllItems().Items())
        if (item->GetCaption() == name) {
          column = item;
          break;
        }
    out += column ? requirement->GetAttributeString(column->GetId()) : "$" + name + "$";
    at = close + 1;
  }
  out.append(text, at);
  return true;
}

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
  for (int16_t i = 0, n = last->GetDifferenceCount(); i < n; ++i) {
    com::Variant term, before, after;
    if (!last->GetDifference(i, term, before, after)) continue;
    const int32_t number = static_cast<int32_t>(std::strtol(term.ToString().c_str(), nullptr, 10));
    if (number == kLastUpdatedAttribute || number == kUpdatedByAttribute) continue;
    std::string name;
    if (number >= 60001 && number <= 60999) {
      if (session_.m_pUserAttributes)
        if (const CUserAttribute* a = session_.m_pUserAttributes->Find(number)) name = a->GetName();
    } else if (number >= 50000 && number <= 59999) {
      if (session_.m_pMultiLanguageSettings) {
        auto& captions = session_.m_pMultiLanguageSettings->mapTransCaptions;
        if (auto it = captions.find(number); it != captions.end()) name = it->second;
      }
    } else {
      name = ResourceString(static_cast<uint32_t>(number));
    }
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
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  const std::string bytes = valdo::text::Utf8ToUtf16LeBytes(text);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file.flush());
}

std::vector<std::string> CExecuteCommand::CommandArguments() const {
  std::vector<std::string> argv{m_strCommand};
  std::string piece;
  bool quoted = false, inPiece = false;
  for (char c : m_strParameter) {
    if (c == '"') {
      quoted = !quoted;
      inPiece = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inPiece) argv.push_back(piece);
      piece.clear();
      inPiece = false;
    } else {
      piece += c;
      inPiece = true;
    }
  }
  if (inPiece) argv.push_back(piece);
  return argv;
}

bool CExecuteCommand::Execute() {
  if (!m_bActive) return true;
  std::string logPath;
  try {
    logPath = MakeTempFileName() + ".log";
  } catch (const std::exception&) {
    return false;
  }
  if (!std::ofstream(logPath, std::ios::trunc)) return false;
  TraceLog("CExecuteCommand::Execute [%s]", ("\"" + m_strCommand + "\" " + m_strParameter).c_str());
  valdo::win::ProcessOptions options;
  options.outputFile = logPath;
  valdo::win::RunResult result = valdo::win::RunProcess(CommandArguments(), valdo::win::kInfinite, options);
  if (result.status == valdo::win::RunResult::Status::NotStarted) {
    TraceLog("CExecuteCommand::Execute NG");
    return false;
  }
  TraceLog("CExecuteCommand::Execute Success");
  std::ifstream log(logPath, std::ios::binary);
  for (std::string line; std::getline(log, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    TraceLog("CExecuteCommand::Execute log [%s]", line.c_str());
  }
  return true;
}

}  // namespace dorvane
