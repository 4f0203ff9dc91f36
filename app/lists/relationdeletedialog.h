// CRelationDeleteDialog: deletes the one relationship between two requirements.
//
// With both requirements known (a relationship row) it deletes at once after the optional
// "ConfirmDelete" question; with only the first (a requirement row) it shows dialog 157, where
// the user picks the related requirement. The caller sends update kind 7 with GetSourceID and
// GetTargetID when DeleteRelation answers 1; both stay 0 otherwise. Created for one command.
#pragma once

#include <QDialog>

#include <cstdint>
#include <map>
#include <string>

#include "platform/com/unknown.h"
#include "tessaly/requirement.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace dorvane {

class DorvaneSession;

class CRelationDeleteDialog : public QDialog {
 public:
  // A missing first requirement raises DataCallError (E_POINTER).
  CRelationDeleteDialog(const DorvaneSession& session, valdo::com::ComPtr<tessaly::_Requirement> first,
                        valdo::com::ComPtr<tessaly::_Requirement> second, QWidget* parent = nullptr);
  ~CRelationDeleteDialog() override;

  // 1 when a relationship was deleted, else 0.
  int DeleteRelation();
  int32_t GetSourceID() const { return sourceId_; }
  int32_t GetTargetID() const { return targetId_; }

  // "<ID> <Name>": the text of a requirement in the choice and the question.
  static std::string EntryText(tessaly::_Requirement& requirement);

 protected:
  void accept() override { OnOK(); }

 private:
  void OnInitDialog();
  void OnSelChange();
  void OnOK();
  // Yes to string 284 when "ConfirmDelete" is on; true without the option.
  bool Confirmed(tessaly::_Requirement& second) const;

  const DorvaneSession& session_;
  valdo::com::ComPtr<tessaly::_Requirement> first_;
  valdo::com::ComPtr<tessaly::_Requirement> second_;
  std::map<std::string, valdo::com::ComPtr<tessaly::_Requirement>> entries_;
  int32_t sourceId_ = 0;
  int32_t targetId_ = 0;
  QLabel* from_ = nullptr;
  QComboBox* choice_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace dorvane
