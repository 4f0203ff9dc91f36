// CRequestOutline: the "Summary" page of the normal view: ID ("1062", with the package-ID
// prefix), summary ("1068"), alias ("1469", template 377 only), version ("1064"), phase
// ("1254"), revision ("1257"), type ("1198"), status ("1067", coloured by status), due date
// ("1123" and the picker "1072"), lock ("1079"), review flag ("1164"), the display-only
// approval ("1135") and the dates and users ("1073", "1074", "1080", "1076", "1078").
//
// The page shows and forwards; what a save checks and writes and how status, lock, approval
// and review hang together is OutlineRules'. Loading never counts as a change. GUI thread
// only.
#pragma once

#include <QString>

#include "editor/outlinerules.h"
#include "editor/requestsheet.h"

class QLabel;

namespace dorvane {

class CColorDateTimeCtrl;
class CDorvaneColorCheckBox;
class CDorvaneColorComboBox;
class CXEdit;

class CRequestOutline : public CRequestSheet {
  Q_OBJECT

 public:
  // templateId: 377 with the Alias field, else 107.
  CRequestOutline(int templateId, EditorController& editor, QWidget* parent = nullptr);
  ~CRequestOutline() override;

  int GetImageIndex() const override { return 0; }
  void SetReadOnly(bool readOnly) override;
  void SetLockReadOnly(bool readOnly) override;
  void SetReviewRequired(bool required) override;
  void InitData() override;
  void SetInitialFocus() override;
  bool OnApply(bool quiet) override;
  void InitDialog() override;

  // The choice lists of type and status.
  void InitDataValue();
  void UpdateStatusLockState();

  const OutlineRules& Rules() const { return rules_; }
  CXEdit* Summary() const { return summary_; }
  CXEdit* Alias() const { return alias_; }
  CXEdit* Id() const { return id_; }
  CXEdit* Version() const { return version_; }
  CXEdit* Phase() const { return phase_; }
  CDorvaneColorComboBox* Type() const { return type_; }
  CDorvaneColorComboBox* Status() const { return status_; }
  CDorvaneColorCheckBox* DueDate() const { return dueDate_; }
  CColorDateTimeCtrl* DuePicker() const { return duePicker_; }
  CDorvaneColorCheckBox* Lock() const { return lock_; }
  CDorvaneColorCheckBox* Review() const { return review_; }
  CDorvaneColorCheckBox* Approved() const { return approved_; }
  QLabel* Revision() const { return revision_; }
  QLabel* CreatedBy() const { return createdBy_; }
  QLabel* ApprovedBy() const { return approvedBy_; }

 private:
  void InitNew();
  void InitStored(tessaly::_Requirement& r);
  OutlineFields ReadFields() const;
  bool AutoID() const;
  void ShowMembers();
  void OnStatusPicked();
  void OnDueDateClicked();
  void OnReviewClicked();
  void OnLockClicked();
  void OnChanged();

  OutlineRules rules_;
  CXEdit* summary_ = nullptr;
  CXEdit* alias_ = nullptr;
  CXEdit* id_ = nullptr;
  QLabel* revision_ = nullptr;
  CXEdit* version_ = nullptr;
  CXEdit* phase_ = nullptr;
  CDorvaneColorCheckBox* dueDate_ = nullptr;
  CColorDateTimeCtrl* duePicker_ = nullptr;
  CDorvaneColorComboBox* type_ = nullptr;
  CDorvaneColorComboBox* status_ = nullptr;
  CDorvaneColorCheckBox* lock_ = nullptr;
  CDorvaneColorCheckBox* review_ = nullptr;
  CDorvaneColorCheckBox* approved_ = nullptr;
  QLabel* created_ = nullptr;
  QLabel* updated_ = nullptr;
  QLabel* createdBy_ = nullptr;
  QLabel* updatedBy_ = nullptr;
  QLabel* approvedBy_ = nullptr;

  bool m_bDueDate = false;
  bool m_bApproved = false;
  QString m_strApprovedBy;
  bool m_bReviewRequired = false;
  QString m_strCreatedBy;
  QString m_strUpdatedBy;
  bool loading_ = false;
};

}  // namespace dorvane
