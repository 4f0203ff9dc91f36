// COptionTypeStatus: tab 1 of the project sheet, "Statuses": the project's requirement
// statuses with their colours.
//
// The page shows StatusListModel (statuslistmodel.h) in the shape of RefListPage, with the
// colour of the selected status on a colour button. Before a delete it asks sibling query 2
// (a status role names it); it answers query 4 (is a status name missing from the list).
#pragma once

#include "options/reflistpage.h"
#include "options/statuslistmodel.h"

namespace dorvane {

class CColorButton;

class COptionTypeStatus : public RefListPage {
  Q_OBJECT
 public:
  explicit COptionTypeStatus(const OptionContext& context, QWidget* parent = nullptr);

  intptr_t OnQuerySiblings(int code, const std::string& name) override;

  const StatusListModel& Model() const { return model_; }
  CColorButton* ColorButton() const { return color_; }

 protected:
  RefListBase& Rows() override { return model_; }
  QStringList Headers() const override;
  QStringList RowTexts(int row) const override;
  void MakeFields(QGridLayout* grid, int& gridRow) override;
  void LoadModel() override;
  void ShowFields(int row) override;
  void ClearFields() override;
  int SaveFields(int row, NameCheck& check) override;
  int DeleteQueryCode() const override { return sibling::kStatusInUse; }
  void AfterCommit() override;
  void ApplyOwnReadOnly() override;

 private:
  void OnColor();

  StatusListModel model_;
  CColorButton* color_ = nullptr;
};

}  // namespace dorvane
