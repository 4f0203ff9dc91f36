// COptionOperation1: tab 4 of the project sheet, "General Features 1": the project's
// behaviour switches (deleting, the trash, relationships made on the way, IDs in summaries,
// extended format ...), the relationship type, and the switch to a SysML data project.
//
// Some switches are written to the project at once because the data layer reads them there;
// the rest reach the project with the option map. Clicks that concern views set a mark, and
// the apply tells those views. User-interface thread.
#pragma once

#include <vector>

#include "options/optiondialog.h"
#include "options/optionpage.h"

class QCheckBox;
class QComboBox;

namespace dorvane {

class COptionOperation1 : public OptionPage {
  Q_OBJECT
 public:
  explicit COptionOperation1(const OptionContext& context, QWidget* parent = nullptr);

  bool OnApply() override;
  bool OnQueryCancel() override;

  // The check box of a control id (1461, 1191, 1127 ...), or none.
  QCheckBox* Box(int id) const;
  QComboBox* RelationTypeBox() const { return relationType_; }

 protected:
  void MakeWidgets() override;
  void OnInitPage() override;
  void ApplyReadOnly() override;

 private:
  void OnClicked(int id);
  void UpdateEnabled();
  void DisableSysMLControls();
  bool Flag(const char* key) const;
  // The stored text of a switch ("true"/"false", the delete switch inverted).
  std::string FlagText(const char* key) const;
  // Into the option map and the project at once; a refusal is shown and answers false.
  bool WriteProjectOption(const char* key, const std::string& text);
  bool WriteFlagOption(const char* key);
  bool IsSysML() const;

  OptionContext context_;
  bool changed_ = false;
  bool sysmlChanged_ = false;
  unsigned marks_ = 0;
  bool translation_ = false;
  std::vector<QCheckBox*> boxes_;
  QComboBox* relationType_ = nullptr;
};

}  // namespace dorvane
