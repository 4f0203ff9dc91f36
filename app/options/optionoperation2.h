// COptionOperation2: tab 5 of the project sheet, "General Features 2": the formula of the
// computed attribute "Priority value" and the post-change command (program, parameters, data
// file template, the events that start it). The values are project options; the command runs
// only after the user of each program approved it (the post-change command asks), so this
// page only edits the texts. Rules: CommandHookRules. User-interface thread.
#pragma once

#include <vector>

#include "options/optiondialog.h"
#include "options/optionpage.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace dorvane {

class COptionOperation2 : public OptionPage {
  Q_OBJECT
 public:
  explicit COptionOperation2(const OptionContext& context, QWidget* parent = nullptr);

  bool OnApply() override;
  bool OnQueryCancel() override;

  QLineEdit* FormulaEdit() const { return formula_; }
  QLineEdit* CommandEdit() const { return command_; }
  QLineEdit* ParameterEdit() const { return parameter_; }
  QPlainTextEdit* TemplateEdit() const { return template_; }
  QCheckBox* AddBox() const { return add_; }
  QCheckBox* UpdateBox() const { return update_; }
  QCheckBox* DeleteBox() const { return delete_; }
  // The trigger boxes of comments, files and members, by column: disabled, bound to nothing.
  const std::vector<QCheckBox*>& UnboundTriggerBoxes() const { return unbound_; }

 protected:
  void MakeWidgets() override;
  void OnInitPage() override;
  void ApplyReadOnly() override;

 private:
  void MarkChanged();
  void OnBrowse();

  OptionContext context_;
  bool changed_ = false;
  bool formulaChanged_ = false;
  bool loading_ = false;
  QLineEdit* formula_ = nullptr;
  QLineEdit* command_ = nullptr;
  QLineEdit* parameter_ = nullptr;
  QPlainTextEdit* template_ = nullptr;
  QPushButton* browse_ = nullptr;
  QCheckBox* add_ = nullptr;
  QCheckBox* update_ = nullptr;
  QCheckBox* delete_ = nullptr;
  std::vector<QCheckBox*> unbound_;
};

}  // namespace dorvane
