// COptionTypeCategory: tab 3 of the project sheet, "Categories": the project's requirement
// categories with element kind, icon, ID prefix and ID counter.
//
// The page shows CategoryListModel (categorylistmodel.h) in the shape of RefListPage. The
// element kind is chosen only for a new category; the counter edit takes digits only and is
// editable only while the project numbers IDs by category. An apply that adds a kind no
// category had, or drops the last category of one, says that the project must be reloaded.
#pragma once

#include "options/categorylistmodel.h"
#include "options/reflistpage.h"

class QComboBox;

namespace dorvane {

class CSmallIconComboBox;

// The captions of the element kinds, in the order of ElementKindNames (without its end entry).
const std::vector<std::string>& ElementKindCaptions();

class COptionTypeCategory : public RefListPage {
  Q_OBJECT
 public:
  explicit COptionTypeCategory(const OptionContext& context, QWidget* parent = nullptr);

  const CategoryListModel& Model() const { return model_; }
  QComboBox* KindBox() const { return kind_; }
  CSmallIconComboBox* IconBox() const { return icon_; }
  QLineEdit* PrefixEdit() const { return prefix_; }
  QLineEdit* CounterEdit() const { return counter_; }

 protected:
  RefListBase& Rows() override { return model_; }
  QStringList Headers() const override;
  QStringList RowTexts(int row) const override;
  QIcon RowIcon(int row) const override;
  void MakeFields(QGridLayout* grid, int& gridRow) override;
  void LoadModel() override;
  void AfterLoad() override;
  void ShowFields(int row) override;
  void ClearFields() override;
  void SetNewEntryFieldsEnabled(bool enabled) override;
  int SaveFields(int row, NameCheck& check) override;
  void AfterCommit() override;
  void ApplyUnchanged() override;
  void ApplyOwnReadOnly() override;

 private:
  CategoryListModel model_;
  QComboBox* kind_ = nullptr;
  CSmallIconComboBox* icon_ = nullptr;
  QLineEdit* prefix_ = nullptr;
  QLineEdit* counter_ = nullptr;
};

}  // namespace dorvane
