// The three use-case tools of the Tools menu: use cases from requirements, requirements from
// use cases, and the import of the requirements kept inside use cases. Each shows the
// project's use-case package, lets the user choose another, and runs its service with "&Run"
// as often as wanted until "&Close".
//
// UseCaseTool holds a dialog's rules over UseCaseServices; the dialogs only show and forward.
// The package and the project's state are read again after every run and before each
// "&Run", so a failed reload never leaves "&Run" on a closed project. User-interface thread.
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace dorvane {

class CMainFrame;

class UseCaseServices {
 public:
  virtual ~UseCaseServices() = default;
  virtual bool ProjectOpen() = 0;
  // The model path of the use-case package; none when the project has none.
  virtual std::optional<std::string> UseCasePackagePath() = 0;
  virtual void SelectUseCasePackage() = 0;
  virtual std::vector<std::string> TypeNames() = 0;
  virtual std::string Option(const std::string& key) = 0;
  virtual void SetOption(const std::string& key, const std::string& value) = 0;
  // The data object's services; the result text after SynchronizeUsecase. Direction 1 ends
  // with the message that the project is reloaded, and the reload.
  virtual bool SynchronizeUsecase(int direction, bool noSynchronize) = 0;
  virtual std::string ResultText() = 0;
  virtual int32_t ImportInnerRequirements() = 0;
  virtual std::string LastError() = 0;
  virtual void Message(const std::string& text) = 0;
  virtual void ReloadProject() = 0;
};

class UseCaseTool {
 public:
  enum class Kind { ExportUsecase, ImportUsecase, ImportInnerRequirement };
  UseCaseTool(Kind kind, UseCaseServices& services);

  Kind GetKind() const { return kind_; }
  // The use-case package: its path, the status line and whether "&Run" may be pressed.
  void RefreshPackage();
  void Browse();
  void Run();

  const std::string& PackagePath() const { return packagePath_; }
  const std::string& Status() const { return status_; }
  bool RunEnabled() const { return runEnabled_; }

  // Fields of the use-case export (1055 with the type list 1010, 1351).
  std::vector<std::string> types;
  int typeIndex = -1;
  bool useType = false;
  bool noSynchronize = false;
  // Fields of the internal-requirements import (1178, 1302).
  bool externize = true;
  bool onlyUseCase = true;

 private:
  Kind kind_;
  UseCaseServices& s_;
  std::string packagePath_;
  std::string status_;
  bool runEnabled_ = false;
};

// The dialogs 267, 268 and 269; they run modally from the Tools menu.
class CUseCaseToolDialog : public QDialog {
  Q_OBJECT
 public:
  CUseCaseToolDialog(UseCaseTool::Kind kind, UseCaseServices& services, QWidget* parent = nullptr);
  UseCaseTool& Tool() { return tool_; }

 private:
  void Show();
  void Read();

  UseCaseTool tool_;
  QLabel* package_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* run_ = nullptr;
  QCheckBox* useType_ = nullptr;
  QComboBox* types_ = nullptr;
  QCheckBox* noSync_ = nullptr;
  QCheckBox* externize_ = nullptr;
  QCheckBox* onlyUseCase_ = nullptr;
};

class CToolExportUsecase : public CUseCaseToolDialog {
 public:
  CToolExportUsecase(UseCaseServices& s, QWidget* parent = nullptr)
      : CUseCaseToolDialog(UseCaseTool::Kind::ExportUsecase, s, parent) {}
};
class CToolImportUsecase : public CUseCaseToolDialog {
 public:
  CToolImportUsecase(UseCaseServices& s, QWidget* parent = nullptr)
      : CUseCaseToolDialog(UseCaseTool::Kind::ImportUsecase, s, parent) {}
};
class CToolImportInnerRequirement : public CUseCaseToolDialog {
 public:
  CToolImportInnerRequirement(UseCaseServices& s, QWidget* parent = nullptr)
      : CUseCaseToolDialog(UseCaseTool::Kind::ImportInnerRequirement, s, parent) {}
};

// The services over the main window and its data object.
std::unique_ptr<UseCaseServices> FrameUseCaseServices(CMainFrame& frame);

}  // namespace dorvane
