// COptionStatus: tab 2 of the project sheet, "Status and Initial Values": the status roles
// (initial, reviewed, approved), the defaults of new requirements (type, version, phase) and
// the project's requirement-ID numbering with its counters.
//
// Its checks are StatusSettingsRules (statussettingsrules.h); the page shows them and writes
// on apply: the six options into the option map and the project, the scheme and the counters
// into the ID counter object, and, when the user asks for it, new IDs for every requirement
// (locked for the user meanwhile when the project has user security). A counter is written
// only when the user typed it or a renumbering from 1 resets it: other users draw from the
// counters while the sheet is open.
//
// It answers the sibling queries 0 (may the sheet close), 1 and 2 (a role or default names the
// type or status) and 7 (refill the lists). User-interface thread.
#pragma once

#include "options/optiondialog.h"
#include "options/optionpage.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace dorvane {

class CDorvaneComboBox;

class COptionStatus : public OptionPage {
  Q_OBJECT
 public:
  explicit COptionStatus(const OptionContext& context, QWidget* parent = nullptr);

  bool OnApply() override;
  bool OnQueryCancel() override;
  intptr_t OnQuerySiblings(int code, const std::string& name) override;

  // The page's status check on the four texts; shows the refusal. True when they pass.
  bool CheckStatusValues(const std::string& initial, const std::string& reviewed, const std::string& approved,
                         const std::string& type);
  bool CheckStoredStatusValues();
  void FillStatusAndTypeLists();

  // The controls, for the tests and for a user's eye.
  CDorvaneComboBox* InitialStatusBox() const { return initial_; }
  CDorvaneComboBox* ReviewedStatusBox() const { return reviewed_; }
  CDorvaneComboBox* ApprovedStatusBox() const { return approved_; }
  CDorvaneComboBox* DefaultTypeBox() const { return type_; }
  QLineEdit* VersionEdit() const { return version_; }
  QLineEdit* PhaseEdit() const { return phase_; }
  QCheckBox* NumberingBox() const { return numbering_; }
  // Scheme 1 "All", 2 "by Requirement Category", 3 "by Package", 4 "by Hierarchy style".
  QRadioButton* SchemeButton(int scheme) const;
  QLineEdit* CounterEdit() const { return tlCounter_; }
  QLineEdit* MasterCounterEdit() const { return masterCounter_; }
  QLineEdit* SeparatorEdit() const { return separator_; }
  QLineEdit* ChildFormatEdit() const { return childFormat_; }
  bool RenumberNeeded() const { return renumberNeeded_; }

 protected:
  void MakeWidgets() override;
  void OnInitPage() override;
  void ApplyReadOnly() override;

 private:
  enum class Renumber { NotAsked, No, FromOne, FromCurrentValue };

  void UpdateControlStates();
  void OnIDSchemeClicked();
  int CheckedScheme() const;
  void MarkChanged();
  void SelectStored(CDorvaneComboBox* box, const char* key);
  // Steps of the apply after the checks.
  void WriteSettings(Renumber answer, bool asked);
  void RenumberRequirements(int scheme, bool fromCurrentValue);

  OptionContext context_;
  bool changed_ = false;
  bool counterEdited_ = false;
  // The counter edits the user typed in since the last apply: only these are written.
  bool tlCounterTyped_ = false;
  bool masterCounterTyped_ = false;
  bool statusesChanged_ = false;
  bool schemeChanged_ = false;
  bool renumberNeeded_ = false;
  int storedScheme_ = 0;

  CDorvaneComboBox* initial_ = nullptr;
  CDorvaneComboBox* reviewed_ = nullptr;
  CDorvaneComboBox* approved_ = nullptr;
  CDorvaneComboBox* type_ = nullptr;
  QLineEdit* version_ = nullptr;
  QLineEdit* phase_ = nullptr;
  QCheckBox* numbering_ = nullptr;
  QRadioButton* all_ = nullptr;
  QRadioButton* byCategory_ = nullptr;
  QRadioButton* byPackage_ = nullptr;
  QRadioButton* byHierarchy_ = nullptr;
  QLineEdit* tlCounter_ = nullptr;
  QLineEdit* masterCounter_ = nullptr;
  QLineEdit* separator_ = nullptr;
  QLineEdit* childFormat_ = nullptr;
};

}  // namespace dorvane
