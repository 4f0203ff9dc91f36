// The delete of packages and requirements behind every Delete command (the Edit menu, the
// package popup, the tree and list pages, the list's delete of several rows): the project
// options, the root and trash packages, the trash, the security locks and the parents' locks,
// then a move into the trash package or a permanent delete, children first.
//
// DeleteController knows the project only through DeleteElements and the user only through
// DeleteHost, so it runs the same over the real project (ProjectDeleteElements) and over fakes.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/commands/commandtable.h"

namespace dorvane {

// Delete modes, the argument and the result of DeleteItems.
inline constexpr int kDeleteSingle = 0;  // a Yes/No question
inline constexpr int kDeleteSeries = 1;  // one of several: the multiple-delete question
inline constexpr int kDeleteAll = 2;     // after "Yes to All": no question
inline constexpr int kDeleteCancelled = 3;

// What the delete needs to know of one element.
struct DeleteElementInfo {
  ElementKind kind = ElementKind::None;
  std::string label;  // a package's name; a requirement's ID, a blank and its name
  bool rootOrTrashPackage = false;
  bool inTrash = false;
  int securityLockStatus = 0;  // 2: locked by the login user
  int parentLockMessage = 0;   // 0, or the string id of the parent's refusal (621, 676)
  std::vector<int32_t> children;
};

class DeleteElements {
 public:
  virtual ~DeleteElements() = default;
  // False when the handle names no element of the project.
  virtual bool Lookup(int32_t handle, DeleteElementInfo& info) = 0;
  // Package::Delete or Requirement::Delete; false with the library's reason.
  virtual bool Delete(int32_t handle, ElementKind kind, bool useTrash, std::string& reason) = 0;
};

class DeleteHost {
 public:
  virtual ~DeleteHost() = default;
  virtual std::string Option(const std::string& key) const = 0;
  // The project's require-lock flag.
  virtual bool RequireLock() const = 0;
  // A message box; answers its button (IDOK, IDYES, IDNO).
  virtual int Message(const std::string& text, unsigned type) = 0;
  struct SeriesAnswer {
    bool yes = false;
    int choice = 1;  // 1 as asked, 2 yes to all, 3 cancel the series
  };
  // The multiple-delete question for one element of a series.
  virtual SeriesAnswer AskSeries(const std::string& label) = 0;
  virtual void UpdateAllViews(int kind, int32_t handle) = 0;
  // The post-change command for a requirement's deletion; prepared before the delete, run
  // after it succeeded.
  virtual void PrepareDeleteCommand(int32_t requirement) = 0;
  virtual void RunDeleteCommand(int32_t requirement) = 0;
  virtual void SetWaitCursor(bool on) = 0;
  // A delete for good counts its elements: the total first, a step after each element, the end.
  virtual void BeginSteps(int total) { (void)total; }
  virtual void Step() {}
  virtual void EndSteps() {}
};

class DeleteController {
 public:
  DeleteController(DeleteElements& elements, DeleteHost& host) : elements_(elements), host_(host) {}

  // Deletes one element after the checks and the question its mode asks; answers the mode
  // for the next element of a series (kDeleteCancelled ends the series).
  int DeleteItems(int32_t handle, int mode);

  // Permanent delete, children first. An element whose subtree was not wholly deleted is kept
  // (its own delete would take the refused children with it); answers true when the element
  // and everything below it are gone. The labels of the kept elements gather in `kept`.
  bool DeleteElementTree(int32_t handle, std::vector<std::string>& kept);
  // After a move into the trash: kind 5 for every element of the subtree, children first, and
  // the post-change command of each requirement.
  void AnnounceElementTreeDeleted(int32_t handle);

 private:
  // True (after its message, if any) when the element may not be deleted.
  bool Refused(const DeleteElementInfo& info, int mode);
  // The packages and requirements of the subtree, the element among them.
  int CountTree(int32_t handle);
  void Show(const std::string& text) { host_.Message(text, 0); }

  DeleteElements& elements_;
  DeleteHost& host_;
};

}  // namespace dorvane
