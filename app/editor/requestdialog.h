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
// smaller than its creation size. Every open window is listed (OpenWindows) so that the main
// window can end them (CloseRequirementWindow, the close message with wParam 1). GUI thread.
#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

#include "editor/editorcontroller.h"

class QPushButton;

namespace dorvane {

class CRequest;

class CRequestDialog : public QDialog {
  Q_OBJECT

 public:
  // mode 1: a new change of the parent requirement.
  CRequestDialog(int mode, EditorContext context, QWidget* parent = nullptr);
  ~CRequestDialog() override;

  void SetParentTLAID(int32_t parent);
  uint32_t GetParentLockMessage();
  void SetNewRequirementCategory(int index);
  void SetRequirement(int32_t tlaid);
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
  const QString& Caption() const { return caption_; }

  static const std::vector<CRequestDialog*>& OpenWindows();
  // Every open requirement window of the process gets the close message.
  static void CloseAll(int wParam);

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
  void OnUpdateSheet(int kind, int32_t value);
  void AskAdjacent();
  void SaveWindowSize();
  void Initialise();

  EditorContext context_;
  CRequest* editor_ = nullptr;
  QString caption_;
  int32_t next_ = 0;
  int32_t previous_ = 0;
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
