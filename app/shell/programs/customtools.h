// The user-defined tools of the Tools menu: definition files ("*.ini", UTF-8, "KEY=value"
// lines) in the immediate sub-folders of the program folder, ten slots that are also the keys
// Ctrl+F1 to Ctrl+F10, and the argument vector a tool is started with.
//
// A definition needs MENUNAME, EXECFILE and a non-empty ARGUMENT, and a SHORTCUT of 0 (next
// free slot) to 10; EXECDIR defaults to the definition's folder; SHOWWINDOW is only logged.
// Read once; then immutable. Any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dorvane {

class CCustomToolItem {
 public:
  // Reads one definition file; `folder` is the folder that holds it.
  CCustomToolItem(const std::string& folder, const std::string& file);

  bool IsValid() const { return m_bValid; }
  std::string GetMenuName() const { return m_strMenuName; }
  std::string GetExecFile() const { return m_strExecFile; }
  std::string GetArgument() const { return m_strArgument; }
  std::string GetExecDir() const { return m_strExecDir; }
  int GetShortcut() const { return m_nShortcut; }
  void SetShortcut(int slot) { m_nShortcut = slot; }
  int GetShowWindow() const { return m_nShowWindow; }

 private:
  std::string m_strMenuName, m_strExecFile, m_strArgument, m_strExecDir;
  int m_nShortcut = 0;
  int m_nShowWindow = 1;
  bool m_bValid = false;
};

class CCustomTools {
 public:
  static constexpr int kSlots = 10;
  static constexpr uint32_t kFirstMenuCommand = 30010;
  static constexpr uint32_t kFirstKeyCommand = 30020;

  explicit CCustomTools(const std::string& programFolder);
  ~CCustomTools();

  // The tools in slot order.
  int GetCount() const { return static_cast<int>(list_.size()); }
  const CCustomToolItem* GetAt(int position) const;
  // 30010-30019 and 30020-30029 both name slots 1 to 10; none for an empty slot.
  const CCustomToolItem* GetItemByCommand(uint32_t command) const;

 private:
  std::unique_ptr<CCustomToolItem> slots_[kSlots];
  std::vector<const CCustomToolItem*> list_;
};

// What the placeholders of ARGUMENT stand for at the moment a tool runs.
struct ToolArgumentValues {
  std::string project;      // "$f": the project string, its password value removed
  std::string kind;         // "$k"
  std::string guid;         // "$g"
  std::string elementId;    // "$e"
  std::string projectGuid;  // "$p"
  std::function<std::string(const std::string& name)> attribute;  // "$%name%"
};

// The arguments of a tool: the template split into tokens first, then "$f", "$k", "$g",
// "$e" and "$p" each replaced at its first occurrence only and every "$%name%" by the
// attribute, in one left-to-right pass (inserted values are not searched again). None when a
// "$%" has no closing "%".
std::optional<std::vector<std::string>> BuildToolArguments(const std::string& argumentTemplate,
                                                           const ToolArgumentValues& values);

// "$k" of an element handle: "package", "requirement", "usecase", "comment", "file",
// "member", "term", "test", otherwise "non".
std::string ElementKindWord(int32_t handle);

}  // namespace dorvane
