// Copy, Cut and Paste of requirements in the main frame: Copy and Cut only remember the
// element; Paste copies it with its attribute values under the target, or moves it there.
//
// PasteController works on the frame's clipboard fields and knows the project only through
// PasteElements and the user through PasteHost, so it runs the same over the real project
// (ProjectPasteElements) and over fakes. User-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dorvane {

inline constexpr int kClipboardCut = 0;
inline constexpr int kClipboardCopy = 1;

class PasteElements {
 public:
  virtual ~PasteElements() = default;
  // The handle names a requirement of the project.
  virtual bool IsRequirement(int32_t handle) = 0;
  // The target is the element or lies below it (IsSelfOrParentTLAID of the target).
  virtual bool IsSelfOrBelow(int32_t target, int32_t element) = 0;
  // Requirement::Move; false with the library's reason.
  virtual bool Move(int32_t requirement, int32_t target, std::string& reason) = 0;
  // Requirement::CopyWithRelation; the copy's handle, 0 when none came back.
  virtual int32_t Copy(int32_t requirement, int32_t target, bool createRelation, const std::string& rtfFile) = 0;
  // The project's root package; 0 when it has none.
  virtual int32_t RootPackage() = 0;
};

class PasteHost {
 public:
  virtual ~PasteHost() = default;
  virtual std::string Option(const std::string& key) const = 0;
  virtual void Message(const std::string& text) = 0;
  virtual void UpdateAllViews(int kind, int32_t handle) = 0;
  virtual void Log(const std::string& line) = 0;
  // A new temporary file name ending in ".rtf" for the copy's linked document.
  virtual std::string TempRtfFile() = 0;
};

class PasteController {
 public:
  // clipboard and mode are the frame's fields (m_nClipboardElement, m_nClipboardMode).
  PasteController(int32_t& clipboard, int& mode, PasteElements& elements, PasteHost& host)
      : clipboard_(clipboard), mode_(mode), elements_(elements), host_(host) {}

  void Copy(int32_t selected);
  void Cut(int32_t selected);
  // The target by the active pane: the current tree item, 0 for the main view's pages (the
  // root package), none for the lower requirement view or no pane.
  void Paste(std::optional<int32_t> target);

 private:
  int32_t& clipboard_;
  int& mode_;
  PasteElements& elements_;
  PasteHost& host_;
};

}  // namespace dorvane
