// The shell's dialogs: About (100), Create New Project (341) for Copy Base Project, and
// Connect to Server Repository (140). Controls carry their numbers as object names.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace dorvane {

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  // libraryVersion and is64Bit describe the modelling tool's library ("%d (x64)").
  CAboutDlg(int libraryVersion, bool is64Bit, QWidget* parent);
};

// Copy Base Project: the new file (1003) and the base file (1007), each with Browse (1041,
// 1048); "Create Project" checks them (messages 608, 355, 506, 561) and keeps the dialog open
// on a failure.
class CNewProjectDialog : public QDialog {
  Q_OBJECT
 public:
  CNewProjectDialog(const std::string& programFolder, int libraryVersion, QWidget* parent);
  const std::string& NewFilePath() const { return newFullPath_; }
  std::string BaseFilePath() const;
  // The checks of "Create Project"; true when the dialog ended with OK.
  bool TryAccept();

 private:
  // The kinds of project file the Browse buttons offer.
  std::string FileFilter() const;
  void BrowseNew();
  void BrowseBase();

  std::string programFolder_;
  int libraryVersion_;
  QLineEdit* newFile_;
  QLineEdit* baseFile_;
  std::string newFullPath_;
};

// Connect to Server Repository: the modelling tool's recent server connections in an
// editable combo box (1005); OK while it holds text.
class CConnectRepository : public QDialog {
  Q_OBJECT
 public:
  CConnectRepository(const std::vector<std::string>& connections, QWidget* parent);
  std::string ConnectionString() const;
  QComboBox* Combo() const { return combo_; }
  QPushButton* OkButton() const { return ok_; }

 private:
  QComboBox* combo_;
  QPushButton* ok_;
};

// The modelling tool's recent server connections: "ModelHistory" of its "RecentFiles" key,
// else the "File%d" values of its "Recent File List" key; only named connections.
std::vector<std::string> ToolRecentConnections();

}  // namespace dorvane
