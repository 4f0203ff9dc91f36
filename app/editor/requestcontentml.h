// CRequestContentML: the "Description" page when the project translates: the summary, alias
// and detail in the primary language (written as on CRequestContent) and, below a splitter
// (setting "SplitterValueContentML"), the same in a second language chosen from the project's
// translation languages ("1482"), kept in the requirement's translation object of that
// language. Values typed for one language stay in its object when another is chosen and are
// stored with the next save; a new requirement has no translation fields. GUI thread only.
#pragma once

#include "editor/requestcontent.h"
#include "tessaly/requirementtxdata.h"

namespace dorvane {

class CColorComboBox;
class CXEdit;
class CXRichEditCtrl;

class CRequestContentML : public DescriptionSheet {
  Q_OBJECT

 public:
  CRequestContentML(int templateId, EditorController& editor, QWidget* parent = nullptr);
  ~CRequestContentML() override;

  void SetReadOnly(bool readOnly) override;
  void UpdateFont() override;
  void InitData() override;
  bool OnApply(bool silent) override;
  void ResizeControls() override;
  void OnSplitterMoved(int delta) override;
  void InitDialog() override;

  // Keeps the second language's values in its object and loads the chosen one.
  void OnSelchangeLanguage();

  CXEdit* SecondSummary() const { return summary2_; }
  CXEdit* SecondAlias() const { return alias2_; }
  CXRichEditCtrl* SecondPane() const { return pane2_; }
  CColorComboBox* Languages() const { return languages_; }

 private:
  void SaveTranslation();

  CXEdit* summary2_ = nullptr;
  CXEdit* alias2_ = nullptr;
  CXRichEditCtrl* pane2_ = nullptr;
  CColorComboBox* languages_ = nullptr;
  QWidget* placeholder_ = nullptr;
  valdo::com::ComPtr<tessaly::_RequirementTXData> translation_;
  // Layout records taken at initialisation: the fields' right margin, the primary pane's
  // offsets and margins, and the second pane's left, its top and bottom from the client's
  // bottom edge, and its right offset.
  int fieldsRight_ = 0;
  QRect paneMargins_;
  int pane2Left_ = 0, pane2Top_ = 0, pane2Bottom_ = 0, pane2Right_ = 0;
};

}  // namespace dorvane
