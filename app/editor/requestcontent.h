// CRequestContent: the "Description" page of the editor's view mode 2 without translation:
// the summary ("1068"), the alias ("1469", template 378 only) and the detail as rich text
// ("1075"). The page writes into the requirement object only when the editor saves; the detail
// only when it changed since the load, as rich text or, with the extended format on, as the
// element's linked document through a temporary ".rtf" file. Filling the fields never counts
// as a change. GUI thread only.
#pragma once

#include <QFont>
#include <initializer_list>
#include <string>

#include "editor/requestsheet.h"

namespace dorvane {

class CXEdit;
class CXRichEditCtrl;

// A changed detail written into the requirement: as rich text, or with the extended format on
// as the element's linked document through a temporary ".rtf" file (written first, so that a
// failure leaves the requirement as it was; the reason is shown). false when it failed.
bool WriteDetailPane(CXRichEditCtrl& pane, const DorvaneSession& session, tessaly::_Requirement& requirement);

// The longest summary stored without a question.
inline constexpr int kSummaryLimit = 240;

// What both Description pages share: the primary summary, alias and detail pane, their change
// tracking (the editor hears of the first change after a load, never of a load) and their
// writing.
class DescriptionSheet : public CRequestSheet {
  Q_OBJECT

 public:
  int GetImageIndex() const override { return 0; }
  void SetInitialFocus() override;

  CXEdit* Summary() const { return summary_; }
  CXEdit* Alias() const { return alias_; }
  CXRichEditCtrl* Pane() const { return pane_; }
  bool DetailChanged() const { return detailChanged_; }

 protected:
  DescriptionSheet(int templateId, EditorController& editor, QWidget* parent);
  // Change tracking for the edit or the pane.
  void Track(CXEdit* edit);
  void Track(CXRichEditCtrl* pane);
  // The option ModifiedBkColor for the edits and panes, when it is set.
  void SetModifiedColors(std::initializer_list<CXEdit*> edits, std::initializer_list<CXRichEditCtrl*> panes);
  // The primary fields from the requirement (none: a new one).
  void LoadPrimary(tessaly::_Requirement* requirement, const QFont* font);
  // The summary checks, then the detail (when it changed), the summary and the alias written.
  bool ApplyPrimary(tessaly::_Requirement& requirement, bool silent);
  // After a save whose detail reads back as the pane shows it: the summary and alias read
  // again, the pane left as a load would leave it; false (nothing done) for any other save.
  bool ReloadStoredPrimary(tessaly::_Requirement* requirement);

  CXEdit* summary_ = nullptr;
  CXEdit* alias_ = nullptr;
  CXRichEditCtrl* pane_ = nullptr;
  bool loading_ = false;
  bool modified_ = false;
  bool detailChanged_ = false;
  // The last write put a detail that reads back as the pane shows it.
  bool detailStoredAsShown_ = false;

 private:
  void OnTextChanged();
  void OnDetailModified();
  bool CheckSummary(std::string& summary, bool silent);
};

class CRequestContent : public DescriptionSheet {
  Q_OBJECT

 public:
  CRequestContent(int templateId, EditorController& editor, QWidget* parent = nullptr);
  ~CRequestContent() override;

  void SetReadOnly(bool readOnly) override;
  void UpdateFont() override;
  void InitData() override;
  bool OnApply(bool silent) override;
  bool ResetLoaded() override;
};

}  // namespace dorvane
