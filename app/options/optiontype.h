// COptionType: tab 0 of the project sheet, "Types": the project's requirement types.
//
// The page shows TypeListModel (typelistmodel.h) in the shape of RefListPage, with the note of
// the selected type and the button that adds the extended types. Besides query 6 it answers
// the sibling queries 3 (is a type name missing from the list) and 7 (reload).
#pragma once

#include "options/reflistpage.h"
#include "options/typelistmodel.h"

class QPlainTextEdit;

namespace dorvane {

class COptionType : public RefListPage {
  Q_OBJECT
 public:
  explicit COptionType(const OptionContext& context, QWidget* parent = nullptr);

  intptr_t OnQuerySiblings(int code, const std::string& name) override;

  const TypeListModel& Model() const { return model_; }
  QPlainTextEdit* NoteEdit() const { return note_; }
  QPushButton* ExtendedButton() const { return extended_; }

 protected:
  RefListBase& Rows() override { return model_; }
  QStringList Headers() const override;
  QStringList RowTexts(int row) const override;
  void MakeFields(QGridLayout* grid, int& gridRow) override;
  void MakeExtras(QVBoxLayout* layout) override;
  void LoadModel() override;
  void AfterLoad() override;
  void ShowFields(int row) override;
  void ClearFields() override;
  int SaveFields(int row, NameCheck& check) override;
  int DeleteQueryCode() const override { return sibling::kTypeInUse; }
  void AfterCommit() override;
  void ApplyOwnReadOnly() override;

 private:
  void OnAddExtendedTypes();

  TypeListModel model_;
  QPlainTextEdit* note_ = nullptr;
  QPushButton* extended_ = nullptr;
};

}  // namespace dorvane
