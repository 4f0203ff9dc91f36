// CSelectPackage: the modal dialog "Specify Package", in which the user picks one package of
// the model from a tree filled as it is opened.
//
// The rules and what the dialog keeps between two showings are CSelectPackageController's
// (data/selectpackage.h): child lists are fetched once per package id for the life of the
// object, the tree is rebuilt at each DoModal. An item with child packages shows its expand
// button by the tree's child-indicator policy until it is first opened, so no placeholder item
// is ever shown. Controls by number: tree 1086, check box 1055, "&Select" "1", "&Add New" 1043,
// "&Cancel" "2". User-interface thread only.
#pragma once

#include <QDialog>
#include <map>

#include "data/selectpackage.h"
#include "ui/images/imagelist.h"

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace dorvane {

class CDorvaneData;

class CSelectPackage : public QDialog, public CSelectPackageController {
  Q_OBJECT
 public:
  explicit CSelectPackage(CDorvaneData& data, QWidget* parent = nullptr);
  CSelectPackage(PackageSource source, QWidget* parent = nullptr);

  int DoModal() override;

 protected:
  void OnInitDialog();
  void OnOK();
  void OnButtonAddNew();

 private:
  void InsertChildPackages(int32_t id, QTreeWidgetItem* parent);
  void PopulateItem(QTreeWidgetItem* item);
  QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& name, int32_t id, int image, bool hasChildren);

  QTreeWidget* m_tree = nullptr;
  QCheckBox* m_check = nullptr;
  QPushButton* m_addNew = nullptr;
  valdo::ui::ImageList m_images;
  std::map<int32_t, QTreeWidgetItem*> m_items;
};

// Installs the program's password and package-selection dialogs into the data object.
void InstallDataDialogs(CDorvaneData& data);

}  // namespace dorvane
