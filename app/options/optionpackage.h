// COptionPackage: tab 8 of the project sheet, "Packages": the model packages the project uses
// as the requirement root package and as the use-case package. A new root package takes
// effect when the project is opened again, which the page offers after the apply.
// User-interface thread.
#pragma once

#include <memory>

#include "options/optiondialog.h"
#include "options/optionpage.h"

class QLineEdit;
class QPushButton;

namespace dorvane {

class PackageChooser;

class COptionPackage : public OptionPage {
  Q_OBJECT
 public:
  explicit COptionPackage(const OptionContext& context, QWidget* parent = nullptr);
  ~COptionPackage() override;

  bool OnApply() override;
  bool OnQueryCancel() override;

  QLineEdit* RequirementsEdit() const { return requirements_; }
  QLineEdit* UseCasesEdit() const { return useCases_; }
  QPushButton* RequirementsBrowse() const { return requirementsBrowse_; }
  QPushButton* UseCasesBrowse() const { return useCasesBrowse_; }

 protected:
  void MakeWidgets() override;
  void OnInitPage() override;
  void ApplyReadOnly() override;

 private:
  // One of the two roles: its edit, the package chosen since the last apply, its dialog.
  struct Role {
    QLineEdit* edit = nullptr;
    int32_t chosen = 0;
    std::unique_ptr<PackageChooser> dialog;
  };
  void Browse(Role& role, uint32_t title, bool root);

  OptionContext context_;
  Role root_, useCase_;
  QLineEdit* requirements_ = nullptr;
  QLineEdit* useCases_ = nullptr;
  QPushButton* requirementsBrowse_ = nullptr;
  QPushButton* useCasesBrowse_ = nullptr;
};

}  // namespace dorvane
