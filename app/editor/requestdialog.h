// CRequestDialog: the "Requirement" window, a resizable dialog hosting one requirement editor
// (CRequest) above the buttons "Original &Requirement" ("1195"), "&Up" ("1053"), "&Down"
// ("1196"), "&OK" ("1"), "&Cancel" ("2") and "&Apply" ("1422"; "Create && &Next" for a new
// requirement). Callers run it modally:
//
//   CRequestDialog dialog(0, ContextOf(frame), &frame);
//   dialog.SetRequirement(tlaid);          // or SetParentTLAID + SetNewRequirementCategory
//   dialog.exec();
//
// Up and Down walk the rows of the main view's current list, only when it was the active pane
// at opening. The window keeps its size in "Settings" (ReqDlgCX, ReqDlgCY) and never gets
// smaller than its creation size. Every open window is in the process's list of requirement
// windows, so that the main window can end them (CloseRequirementWindows). It is the window the
// main window's commands open (RequirementDialog). GUI thread.
#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

#include "editor/editorcontroller.h"
#include "shell/commands/factories.h"
#include "shell/pages/requirementwindows.h"

class QPushButton;

namespace dorvane {

class CRequest;

class CRequestDialog : public QDialog, public RequirementWindow, public RequirementDialog {
  Q_OBJECT

 public:
  // mode 1: a new change of the parent requirement.
  CRequestDialog(int mode, EditorContext context, QWidget* parent = nullptr);
  ~CRequestDialog() override;

  void SetParentTLAID(int32_t parent) override;
  int GetParentLockMessage() override;
  std::string GetParentLockText(int message) override;
  void SetNewRequirementCategory(int index);
  // false when the requirement cannot be read (its message shown).
  bool SetRequirement(int32_t tlaid) override;
  // The page shown first, from 0; a page the requirement's page set lacks leaves the first.
  void SetActivePage(int page) override;
  bool SelectElement(int32_t element) override;
  int Exec() override { return exec(); }
  void SetRevision(valdo::com::ComPtr<tessaly::_Requirement> revision);
  void SetViewOnly(bool viewOnly);
  void SetNoNavigation() { noNavigation_ = true; }
  CRequest* GetRequest() const { return editor_; }
  valdo::com::ComPtr<tessaly::_Requirement> GetRequirement();

  // Stores the requirement; with createNext a stored new one makes room for the next.
  bool Save(bool createNext);
  bool CanClose();
  // The close message: wParam 1 ends the window without a save once its questions are
  // answered; a No keeps it open. 1 when it ends.
  int CloseRequirementWindow(int wParam);
  void OnCloseRequirementWindow(valdo::win::WPARAM how) override { CloseRequirementWindow(static_cast<int>(how)); }
  const QString& Caption() const { return caption_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;
  void accept() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void LoadRequirement();
  void OnButtonUp();
  void OnButtonDown();
  void Move(bool down);
  void OnButtonOriginal();
  void OnEditorModified(bool modified);
  void OnUpdateSheet(int kind, int32_t value, int32_t param);
  void AskAdjacent();
  void SaveWindowSize();
  void Initialise();

  EditorContext context_;
  CRequest* editor_ = nullptr;
  QString caption_;
  int32_t next_ = 0;
  int32_t previous_ = 0;
  int activePage_ = -1;
  int32_t startElement_ = 0;  // the item whose page the window starts at
  bool noNavigation_ = false;
  bool initialised_ = false;
  bool closing_ = false;
  QSize creationSize_;
  QPushButton* original_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* apply_ = nullptr;
};

}  // namespace dorvane
