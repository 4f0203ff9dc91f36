// CRequestContent: the "Description" page of the editor's view mode 2 without translation:
// the summary ("1068"), the alias ("1469", template 378 only) and the detail as rich text
// ("1075"). The page writes into the requirement object only when the editor saves; the detail
// only when it changed since the load, as rich text or, with the extended format on, as the
// element's linked document through a temporary ".rtf" file. Filling the fields never counts
// as a change. GUI thread only.
#pragma once

#include <QFont>
#include <string>

#include "editor/requestsheet.h"

namespace dorvane {

class CXEdit;
class CXRichEditCtrl;

// The longest summary stored without a question.
inline constexpr int kSummaryLimit = 240;

// The summary rules of both Description pages: "(no name)" for a silent empty one, 268 for an
// asked one, 508 asked for one above kSummaryLimit characters. False refuses the save.
bool CheckSummary(CRequestSheet& page, std::string& summary, bool silent);
// The detail written into the requirement: the linked document (extended format) or rich text.
// False (after a message) when the document file could not be written.
bool WriteDetail(CXRichEditCtrl& pane, tessaly::_Requirement& requirement, const DorvaneSession& session);

class CRequestContent : public CRequestSheet {
  Q_OBJECT

 public:
  CRequestContent(int templateId, EditorController& editor, QWidget* parent = nullptr);
  ~CRequestContent() override;

  int GetImageIndex() const override { return 0; }
  void SetReadOnly(bool readOnly) override;
  void UpdateFont() override;
  void InitData() override;
  void SetInitialFocus() override;
  bool OnApply(bool silent) override;

  CXEdit* Summary() const { return summary_; }
  CXEdit* Alias() const { return alias_; }
  CXRichEditCtrl* Pane() const { return pane_; }
  bool DetailChanged() const { return detailChanged_; }

 private:
  void OnTextChanged();
  void OnDetailModified();

  CXEdit* summary_ = nullptr;
  CXEdit* alias_ = nullptr;
  CXRichEditCtrl* pane_ = nullptr;
  bool modified_ = false;
  bool detailChanged_ = false;
  bool loading_ = false;
};

}  // namespace dorvane
