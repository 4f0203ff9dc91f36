// The Manage Baselines dialog (modeless, owned by the main window) and the small dialog that
// names a baseline. The rules they follow are in baselinedialogrules.h.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "baselines/baselinedata.h"
#include "baselines/baselinedialogrules.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace dorvane {

class CAccesser2;
class CDorvaneData;
class CProgressWindow;
class CXEdit;
class CXEditBox;
class DorvaneSession;

// What the dialog needs of the main window.
struct BaselineDialogContext {
  CDorvaneData* data = nullptr;
  DorvaneSession* session = nullptr;
  std::string projectString;           // the open project's file path or connection string
  std::function<void()> threePaneReset;  // empty: the two-pane layout, nothing to reset
  // The main window's reload of the same project and its status-bar pane.
  std::function<void()> reloadProject;
  std::function<void(const std::string&)> setBaselinePaneText;
};

class CBaseLineNew : public QDialog {
  Q_OBJECT
 public:
  CBaseLineNew(CDorvaneData& data, DorvaneSession& session, QWidget* parent);

  void SetName(const std::string& name) { m_strName = name; }
  void SetNote(const std::string& note) { m_strNote = note; }
  void SetVersion(const std::string& version) { m_strVersion = version; }
  void SetMode(int mode) { m_nMode = mode; }
  std::string GetName() const { return m_strName; }
  std::string GetNote() const { return m_strNote; }
  std::string GetVersion() const { return m_strVersion; }

  // Fills the fields; exec() calls it, a test driving the window shown may call it itself.
  void Initialize();
  int exec() override;
  void accept() override;
  void reject() override;

  CXEdit* NameEdit() const { return m_editName; }
  CXEdit* VersionEdit() const { return m_editVersion; }
  CXEditBox* NoteBox() const { return m_boxNote; }
  QPushButton* OkButton() const { return m_btnOk; }
  QPushButton* CancelButton() const { return m_btnCancel; }

  static constexpr const char* kCaption = "Baseline";

 private:
  CDorvaneData& m_data;
  CXEdit* m_editName;
  CXEdit* m_editVersion;
  CXEditBox* m_boxNote;
  QPushButton* m_btnOk;
  QPushButton* m_btnCancel;
  std::string m_strName;
  std::string m_strNote;
  std::string m_strVersion;
  int m_nMode = 0;
  bool m_bChanged = false;
  bool m_bInitialized = false;
};

class CBaseline : public QDialog {
  Q_OBJECT
 public:
  CBaseline(BaselineDialogContext context, QWidget* parent);
  ~CBaseline() override;

  // Called by the main window after the same project was opened again.
  Q_INVOKABLE void RefreshList();
  void ClearList();
  void FillList();
  void AddRow(std::unique_ptr<CBaselineData> record);
  bool UpdateRow(const CBaselineData* record);

  void OnNew();
  void OnProperty();
  void OnDel();
  void OnDiff();
  void OnRestore();
  void OnRestoreNew();
  void OnRead();
  void OnWrite();
  bool ReadBaseline(CDocumentData& record);
  void OnColumnClick(int column);

  // The name dialog before it runs; a test uses it to script the dialog.
  std::function<void(CBaseLineNew&)> m_onNameDialog;
  // The file chosen for an import (save false) or an export (save true) under the proposed
  // name; "" cancels. Unset: the file dialogs.
  std::function<std::string(bool save, const std::string& proposed)> m_chooseFile;

  QTreeWidget* List() const { return m_list; }
  QPushButton* Button(int id) const;
  const CBaselineData* RecordOf(const QTreeWidgetItem* item) const;
  CAccesser2* Accesser() const { return m_pAccesser.get(); }
  BaselineButtonStates ButtonStates() const;

  static constexpr const char* kCaption = "Manage Baselines";
  static constexpr int kIdNew = 1200, kIdEdit = 1441, kIdDelete = 1243, kIdDiff = 1252, kIdRestore = 1366,
                       kIdRestoreTurnout = 1369, kIdImport = 1367, kIdExport = 1368, kIdOptions = 1364,
                       kIdClose = 1365;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnInitDialog();
  void OnSelectionChanged();
  void ApplyButtons(const BaselineButtonStates& states);
  CBaselineData* SelectedRecord(bool& rowSelected) const;
  bool CheckPermission();
  int RunNameDialog(CBaseLineNew& dialog);
  std::string ChooseFile(bool save, const std::string& proposed);
  std::string CurrentBaselineNameOrNothing();
  // The baseline merged into the root package, over the direct connection when there is one.
  bool RestoreFrom(const std::string& baselineGuid);
  // The modal window of a long command: the tool counts its elements there while the program
  // repaints. It ends before any message, so that the message is the window in front.
  void StartProgress(const char* caption);
  void EndProgress();
  int Tell(std::string_view text, unsigned type = 0);

  BaselineDialogContext m_context;
  QTreeWidget* m_list;
  QPushButton* m_btnEdit;
  QPushButton* m_btnExport;
  QPushButton* m_btnRestoreTurnout;
  QPushButton* m_btnRestore;
  QPushButton* m_btnImport;
  QPushButton* m_btnOptions;
  QPushButton* m_btnNew;
  QPushButton* m_btnDiff;
  QPushButton* m_btnDelete;
  QPushButton* m_btnClose;
  std::string m_strRootPackageGuid;
  std::string m_strTrashPackageGuid;
  std::unique_ptr<CAccesser2> m_pAccesser;
  std::vector<std::unique_ptr<CBaselineData>> m_records;
  std::unique_ptr<CProgressWindow> m_pProgress;
  bool m_bHadSelection = false;
};

}  // namespace dorvane
