// The windows, dialogs and pages the main frame's menu commands open, as factories that the
// parts building them fill in their Register<Part> function (registry.h). The handlers of the
// command table (RegisterMainCommands) call nothing else of those parts: a factory left empty
// disables its command (it stays greyed in the menus and its keys do nothing).
//
// Ownership: a factory that answers a unique_ptr hands the object to the frame; one that
// answers nothing runs or shows its window itself (modal, or modeless with the frame as
// parent). All run on the user-interface thread, with the project open.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace dorvane {

class CMainFrame;
class ListWindow;
class ListFindDialog;
class TreePage;

// A list data provider as the frame's list commands see it (the list part's providers).
class ListProvider {
 public:
  virtual ~ListProvider() = default;
  // The element the list is about (a package or requirement); 0 for the whole project.
  virtual void SetTarget(int32_t element) = 0;
  virtual int32_t GetTargetId() const = 0;
  // The tab name (the target's name) and the page titles with and without a target.
  virtual std::string GetTabName() const = 0;
  virtual std::string GetTitle() const = 0;
  virtual std::string GetAllDataTitle() const = 0;
  // Shift held at opening: the project-wide column settings instead of the package's.
  virtual void SetIgnorePackageSettings(bool ignore) = 0;
  // The requirement category the list of a package is limited to ("" for all).
  virtual void SetCategoryName(const std::string& name) = 0;
};

// The providers of the List menu, by the command that opens them.
enum class ListKind {
  ChildRequirement,    // 32789 "&Requirement List" (and the trees' Requirement List)
  ChildChange,         // 32790
  ChildTodo,           // 32793
  ChildNoAssigned,     // 32850
  ChildReviewRequired, // 32949
  ChildNoApproved,     // 32804
  ChildPriority,       // 32794
  RequirementLog,      // 32796
  Package,             // 32920 (no target)
  MemberRequirements,  // 32847 (reads the member tree's selection)
  Relation,            // 32855
  Related,             // 32843 destination requirements
  Depend,              // 32844 source requirements
  UMLItem,             // 32909
  File,                // 32852
  AssignedMember,      // 32930
  TestItem,            // 32792
  Comment,             // 32791
};

// The layer settings of an attribute tree, in the order CTreeAttribute::SetLayers takes them
// (attribute numbers as the project's attribute table; 0 = no attribute; sort 0 = unsorted).
struct AttributeTreeLayers {
  int firstAttribute = 0;
  int secondAttribute = 0;
  int firstSort = 0;
  int secondSort = 0;
  bool firstShowEmpty = false;
  bool secondShowEmpty = false;
};

// What the custom tree dialog answers on OK.
struct CustomTreeChoice {
  std::string name;
  AttributeTreeLayers layers;
};

// The stand-alone requirement window (CRequestDialog) as the frame drives it.
class RequirementDialog {
 public:
  virtual ~RequirementDialog() = default;
  // Normal mode: the requirement shown; false when it cannot be loaded.
  virtual bool SetRequirement(int32_t element) = 0;
  // New-change mode: the requirement the new change item goes below.
  virtual void SetParentTLAID(int32_t parent) = 0;
  // 0, or the string id of the parent's refusal (621, 676): shown instead of the window.
  virtual int GetParentLockMessage() = 0;
  // The text shown for that refusal: the reason of a failed check (a lost connection's words
  // with the advice to reload), else the string of the id.
  virtual std::string GetParentLockText(int message) = 0;
  // Normal mode, before Exec: the editor page shown first (index from 0), as another program
  // asks for it.
  virtual void SetActivePage(int page) = 0;
  // Normal mode, before Exec: the window starts at the page that lists this element of the
  // requirement (a comment, file, member, test, UML item or update-log entry) and selects its
  // row; false when no page lists elements of its kind.
  virtual bool SelectElement(int32_t element) = 0;
  // Modal; answers the dialog's result.
  virtual int Exec() = 0;
};

inline constexpr int kRequirementDialogNormal = 0;
inline constexpr int kRequirementDialogNewChange = 1;

// List exchange modes of the File menu.
enum class ListExchange { ExportCsv, ExportExcel, ImportCsv };

struct CommandFactories {
  // --- Tree pages of the left pane (the frame wraps them with their tab titles).
  std::function<std::unique_ptr<TreePage>(CMainFrame&)> memberTree;                    // 32899
  std::function<std::unique_ptr<TreePage>(CMainFrame&, const AttributeTreeLayers&)> attributeTree;  // 32897, 32901, 32900, 30000-30009
  std::function<std::unique_ptr<TreePage>(CMainFrame&)> categoryTree;                  // 32973
  // mode 1 destination, 0 source.
  std::function<std::unique_ptr<TreePage>(CMainFrame&, int mode)> relationshipTree;   // 32982, 32983
  // The custom tree dialog, modal; nothing on Cancel.
  std::function<std::optional<CustomTreeChoice>(CMainFrame&)> customTreeDialog;        // 32900

  // --- Lists of the main view. A provider for each kind built; ShowList needs listWindow.
  std::map<ListKind, std::function<std::unique_ptr<ListProvider>(CMainFrame&)>> listProviders;
  // The list window (CListRequirementDialog) over a provider, a child of parent.
  std::function<std::unique_ptr<ListWindow>(CMainFrame&, std::unique_ptr<ListProvider>, QWidget* parent)>
      listWindow;
  // Search Tree: runs the tree-search dialog for the tree item; on OK answers the provider of
  // the result list, which holds its own (shared) copy of the conditions; null on Cancel.
  std::function<std::unique_ptr<ListProvider>(CMainFrame&, int32_t treeItem)> searchTreeList;  // 32828

  // --- Search. The find dialog in find mode; the frame keeps it between Find and Find Next.
  std::function<std::unique_ptr<ListFindDialog>(CMainFrame&)> findDialog;  // 32827, 32895, 32896

  // --- Windows and dialogs.
  // Requirement window in mode kRequirementDialogNormal or kRequirementDialogNewChange.
  std::function<std::unique_ptr<RequirementDialog>(CMainFrame&, int mode)> requirementDialog;  // 32806, 32801
  // The category dialog, modal: answers the chosen category, nothing on Cancel.
  std::function<std::optional<std::string>(CMainFrame&, const std::string& current, const std::string& label)>
      changeCategoryDialog;  // 32974
  // The attributes dialog over several requirements: locks them (showing its own refusal) and
  // runs modally when it could.
  std::function<void(CMainFrame&, const std::vector<int32_t>& requirements)> requirementAttributesDialog;  // 32951
  // Matrix window of a kind (-1 none preset, 0 use cases, 1 requirements, 2 members, 3 UML
  // items), modeless; the matrix part shows it by its MatrixDlgSHOW setting and drops one
  // whose initialisation failed.
  std::function<void(CMainFrame&, int kind)> matrixWindow;  // 32948, 32798, 32799, 32876, 32907
  // Document output, modal: mode 0 RTF, 1 HTML; package preset (0 for none).
  std::function<void(CMainFrame&, int mode, int32_t package)> documentOutput;  // 32905, 32775
  // The relationship map of a requirement (a list page or an image window, by the options).
  std::function<void(CMainFrame&, int32_t requirement)> relationshipMap;  // 32810
  // List exchange over the main view's list pages, modal.
  std::function<void(CMainFrame&, ListExchange mode)> listExchange;  // 32774, 32776, 32829
};

}  // namespace dorvane
