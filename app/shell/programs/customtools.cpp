/*
 * Turns tool definition files into a fixed table of slots, and a tool's argument template into an
 * argument vector. The CCustomTools constructor reads the definitions through CCustomToolItem,
 * keeps the valid ones and assigns slots in two passes; afterwards the table does not change, and
 * lookups hand out pointers that the table still owns. BuildToolArguments does not touch the
 * table: its caller passes the template of the chosen item together with the values of the moment.
 */
#include "shell/programs/customtools.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "shell/commands/commandtable.h"
#include "shell/programs/argumenttokens.h"
#include "shell/tracelog.h"

namespace dorvane {

namespace fs = std::filesystem;

namespace {

// Text without leading digits gives 0, so SHORTCUT=abc asks for the next free slot, and 3x reads
// as 3.
int ReadDecimal(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

}  // namespace

CCustomToolItem::CCustomToolItem(const std::string& folder, const std::string& file) {
  TraceLog("CCustomToolItem::CCustomToolItem read start path=[%s] file=[%s]", folder.c_str(), file.c_str());
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  std::map<std::string, std::string> values;
  bool first = true;
  for (std::string line; std::getline(in, line);) {
    if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    first = false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    // Only the first '=' splits, so a value may hold more of them; keys are not trimmed, and a
    // repeated key keeps its last value.
    values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  auto value = [&](const char* key, const std::string& fallback = {}) {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
  };
  m_strMenuName = value("MENUNAME");
  m_strExecFile = value("EXECFILE");
  m_strArgument = value("ARGUMENT");
  // The fallback serves an absent key only: a line EXECDIR= leaves the folder empty.
  m_strExecDir = value("EXECDIR", folder);
  m_nShortcut = ReadDecimal(value("SHORTCUT", "0"));
  m_nShowWindow = ReadDecimal(value("SHOWWINDOW", "1"));
  if (m_strMenuName.empty() || m_strExecFile.empty() || m_strArgument.empty()) {
    TraceLog("CCustomToolItem::CCustomToolItem param error");
    return;
  }
  if (m_nShortcut < 0 || m_nShortcut > CCustomTools::kSlots) {
    TraceLog("CCustomToolItem::CCustomToolItem param error 2");
    return;
  }
  m_bValid = true;
}

CCustomTools::CCustomTools(const std::string& programFolder) {
  std::vector<std::unique_ptr<CCustomToolItem>> found;
  std::error_code ec;
  for (const fs::directory_entry& folder : fs::directory_iterator(programFolder, ec)) {
    if (!folder.is_directory(ec)) continue;
    std::error_code inner;
    for (const fs::directory_entry& file : fs::directory_iterator(folder.path(), inner)) {
      if (!file.is_regular_file(inner) || file.path().extension() != ".ini") continue;
      auto item = std::make_unique<CCustomToolItem>(folder.path().string(), file.path().string());
      if (item->IsValid()) found.push_back(std::move(item));
    }
  }
  // Fixed shortcuts are placed before any item with 0, so an automatic choice cannot take a slot
  // that another definition names. With shortcuts 0, 1 and 1, the first 1 found gets slot 1, the
  // other is dropped rather than moved, and the 0 item gets slot 2.
  for (auto& item : found) {
    const int slot = item->GetShortcut();
    if (slot == 0) continue;
    if (slots_[slot - 1]) {
      TraceLog("CCustomTools::CCustomTools already [%d][%s]", slot, item->GetMenuName().c_str());
      item.reset();
      continue;
    }
    slots_[slot - 1] = std::move(item);
  }
  for (auto& item : found) {
    if (!item || item->GetShortcut() != 0) continue;
    auto free = std::find_if(std::begin(slots_), std::end(slots_), [](const auto& s) { return !s; });
    if (free == std::end(slots_)) {
      TraceLog("CCustomTools::CCustomTools over [%s]", item->GetMenuName().c_str());
      continue;
    }
    // The item takes its 1-based slot number because the menu reads it back through GetShortcut.
    item->SetShortcut(static_cast<int>(free - std::begin(slots_)) + 1);
    *free = std::move(item);
  }
  // list_ closes the gaps, so a position in it is not a slot number; its pointers are borrowed
  // from slots_.
  for (const auto& s : slots_)
    if (s) list_.push_back(s.get());
}

CCustomTools::~CCustomTools() = default;

const CCustomToolItem* CCustomTools::GetAt(int position) const {
  return position >= 0 && position < GetCount() ? list_[static_cast<size_t>(position)] : nullptr;
}

// Both 30013 and 30023 give index 3, which is slot 4.
const CCustomToolItem* CCustomTools::GetItemByCommand(uint32_t command) const {
  for (uint32_t first : {kFirstMenuCommand, kFirstKeyCommand})
    if (command >= first && command < first + kSlots) return slots_[command - first].get();
  return nullptr;
}

std::optional<std::vector<std::string>> BuildToolArguments(const std::string& argumentTemplate,
                                                           const ToolArgumentValues& values) {
  // The used marks span the whole template, not one token: with elementId 42, the template -e $e
  // $e gives -e, 42 and a literal $e.
  struct Letter {
    char letter;
    const std::string* value;
    bool used = false;
  } letters[] = {{'f', &values.project}, {'k', &values.kind}, {'g', &values.guid}, {'e', &values.elementId},
                 {'p', &values.projectGuid}};
  std::vector<std::string> out;
  for (const std::string& token : SplitArgumentTemplate(argumentTemplate, PlaceholderForm::ToolAttribute)) {
    std::string argument;
    for (size_t i = 0; i < token.size(); ++i) {
      if (token[i] != '$' || i + 1 >= token.size()) {
        argument += token[i];
        continue;
      }
      const char next = token[i + 1];
      if (next == '%') {
        const size_t close = token.find('%', i + 2);
        if (close == std::string::npos) return std::nullopt;
        argument += values.attribute ? values.attribute(token.substr(i + 2, close - i - 2)) : std::string();
        // Continues after the closing '%'. The loop walks the token and not the argument, so a '$'
        // in the inserted text is left alone.
        i = close;
        continue;
      }
      auto letter = std::find_if(std::begin(letters), std::end(letters), [&](const Letter& l) { return l.letter == next; });
      if (letter != std::end(letters) && !letter->used) {
        letter->used = true;
        argument += *letter->value;
        ++i;
        continue;
      }
      argument += token[i];
    }
    // A token whose values are empty still yields an argument, so later ones keep their position.
    out.push_back(std::move(argument));
  }
  return out;
}

std::string ElementKindWord(int32_t handle) {
  switch (ElementKindOf(handle)) {
    case ElementKind::Package: return "package";
    case ElementKind::Requirement: return "requirement";
    case ElementKind::UseCase: return "usecase";
    case ElementKind::Comment: return "comment";
    case ElementKind::File: return "file";
    case ElementKind::Member: return "member";
    case ElementKind::Term: return "term";
    case ElementKind::TestItem: return "test";
    default: return "non";
  }
}

}  // namespace dorvane
