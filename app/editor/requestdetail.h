// CRequestDetail: the "Detail" page of the normal view: the detail as rich text ("1075"), the
// four levels Priority ("1028"), Difficulty ("1077"), Risk ("1026") and Stability ("1031"),
// Effort ("1024"), Keywords ("1352") and the read-only priority value ("1269"), computed from
// the current values of every page. The page writes into the requirement object only when
// the editor saves, after Effort has been checked; the detail only when it changed since the
// load. Filling the fields never counts as a change. GUI thread only.
#pragma once

#include <QString>
#include <optional>

#include "editor/requestsheet.h"

namespace dorvane {

class CAttributeItem;
class CDorvaneColorComboBox;
class CXEdit;
class CXRichEditCtrl;

class CRequestDetail : public CRequestSheet {
  Q_OBJECT

 public:
  CRequestDetail(int templateId, EditorController& editor, QWidget* parent = nullptr);
  ~CRequestDetail() override;

  int GetImageIndex() const override { return 1; }
  void SetReadOnly(bool readOnly) override;
  void UpdateFont() override;
  void InitData() override;
  void InitDataAtSelect() override { UpdatePriorityValue(); }
  void SetInitialFocus() override;
  bool OnApply(bool silent) override;
  void CollectPriorityVariables(CalcValues& variables) override;

  // The value computed from every page's current values; nothing without the attribute.
  void UpdatePriorityValue();

  CXRichEditCtrl* Pane() const { return pane_; }
  CDorvaneColorComboBox* Priority() const { return priority_; }
  CDorvaneColorComboBox* Difficulty() const { return difficulty_; }
  CDorvaneColorComboBox* Risk() const { return risk_; }
  CDorvaneColorComboBox* Stability() const { return stability_; }
  CXEdit* Effort() const { return effort_; }
  CXEdit* Keywords() const { return keywords_; }
  CXEdit* PriorityValue() const { return priorityValue_; }

 private:
  void FillLevelLists();
  void OnValueChanged();
  void OnKeywordsChanged();
  void OnDetailModified();
  const CAttributeItem* PriorityValueAttribute() const;
  int Level(const CDorvaneColorComboBox& list) const;

  CXRichEditCtrl* pane_ = nullptr;
  CDorvaneColorComboBox* priority_ = nullptr;
  CDorvaneColorComboBox* difficulty_ = nullptr;
  CDorvaneColorComboBox* risk_ = nullptr;
  CDorvaneColorComboBox* stability_ = nullptr;
  CXEdit* effort_ = nullptr;
  CXEdit* keywords_ = nullptr;
  CXEdit* priorityValue_ = nullptr;
  bool loading_ = false;
  bool entryNotified_ = false;
  bool detailChanged_ = false;
};

// Effort as typed: the integer, or nothing unless the text is exactly an integer's plain
// decimal form ("012", " 12", "", "-" are not).
std::optional<int32_t> ParseEffort(const QString& text);

}  // namespace dorvane
