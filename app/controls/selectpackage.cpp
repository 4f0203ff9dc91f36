/*
 * Shows the packages as a tree, lets the user pick one or add a new one below it, and hands the
 * choice to the controller base class. DoModal rebuilds the tree through OnInitDialog before exec;
 * deeper levels are read only when an item is expanded or lies on the path to the starting
 * selection. PopulateItem does that reading and marks the item so that it happens once. m_items
 * finds tree items by id and must be emptied together with the tree, which owns them.
 */
#include "controls/selectpackage.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "controls/entername.h"
#include "controls/enterpassword.h"
#include "data/datacallerror.h"
#include "data/dorvanedata.h"
#include "resources/images.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/waitcursor.h"
#include "ui/images/imagestrip.h"

namespace dorvane {

namespace {

constexpr int kModelImage = 1;
constexpr int kPackageImage = 4;
constexpr int kIdRole = Qt::UserRole;
// True once an item's children are in the tree, or when it had none to load.
constexpr int kPopulatedRole = Qt::UserRole + 1;

int32_t ItemId(const QTreeWidgetItem* item) { return item->data(0, kIdRole).toInt(); }

}  // namespace

CSelectPackage::CSelectPackage(CDorvaneData& data, QWidget* parent)
    : CSelectPackage(PackageSource::Over(data), parent) {}

CSelectPackage::CSelectPackage(PackageSource source, QWidget* parent)
    : QDialog(parent), CSelectPackageController(std::move(source)) {
  setWindowTitle("Specify Package");
  m_tree = new QTreeWidget(this);
  m_tree->setObjectName("1086");
  m_tree->setHeaderHidden(true);
  m_tree->setRootIsDecorated(true);
  m_tree->setIconSize(QSize(16, 16));
  m_tree->setMinimumSize(260, 250);
  m_check = new QCheckBox(this);
  m_check->setObjectName("1055");
  auto* select = new QPushButton("&Select", this);
  select->setObjectName(QString::number(valdo::win::IDOK));
  select->setDefault(true);
  m_addNew = new QPushButton("&Add New", this);
  m_addNew->setObjectName("1043");
  // Without this, a focused button in a dialog becomes the default one and Enter would press it
  // instead of Select.
  m_addNew->setAutoDefault(false);
  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setObjectName(QString::number(valdo::win::IDCANCEL));
  cancel->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(select);
  buttons->addWidget(m_addNew);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_tree);
  layout->addWidget(m_check);
  layout->addLayout(buttons);

  // setExpanded raises this signal too, so expanding from code also loads the children;
  // PopulateItem returns at once for an item already marked.
  connect(m_tree, &QTreeWidget::itemExpanded, this, &CSelectPackage::PopulateItem);
  connect(select, &QPushButton::clicked, this, &CSelectPackage::OnOK);
  connect(m_addNew, &QPushButton::clicked, this, &CSelectPackage::OnButtonAddNew);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CSelectPackage::DoModal() {
  OnInitDialog();
  return exec() == QDialog::Accepted ? valdo::win::IDOK : valdo::win::IDCANCEL;
}

QTreeWidgetItem* CSelectPackage::AddItem(QTreeWidgetItem* parent, const QString& name, int32_t id, int image,
                                         bool hasChildren) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
  item->setText(0, name);
  item->setIcon(0, m_images.Icon(image));
  item->setData(0, kIdRole, id);
  item->setData(0, kPopulatedRole, !hasChildren);
  // The expander is forced for an item whose children are not loaded yet, as the user could not
  // open it otherwise.
  item->setChildIndicatorPolicy(hasChildren ? QTreeWidgetItem::ShowIndicator
                                            : QTreeWidgetItem::DontShowIndicatorWhenChildless);
  m_items[id] = item;
  return item;
}

void CSelectPackage::InsertChildPackages(int32_t id, QTreeWidgetItem* parent) {
  // Entries without a parent item are the top level and get the model image.
  int image = parent ? kPackageImage : kModelImage;
  for (const PackageRecord& r : Children(id))
    AddItem(parent, QString::fromStdString(r.name), r.id, image, r.childCount != 0);
}

void CSelectPackage::PopulateItem(QTreeWidgetItem* item) {
  if (!item || item->data(0, kPopulatedRole).toBool()) return;
  WaitCursor wait;
  // Marked before the insertion, so that a later expansion does not add the same children again.
  item->setData(0, kPopulatedRole, true);
  InsertChildPackages(ItemId(item), item);
  // From here the expander depends on the real children, and it vanishes if the read returned
  // none.
  item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void CSelectPackage::OnInitDialog() {
  WaitCursor wait;
  setWindowTitle(QString::fromStdString(ResourceString(TitleId())));
  // The images are kept in the dialog, so a second DoModal does not load them again.
  if (m_images.IsEmpty()) {
    valdo::ui::ImageStrip strip(LoadResourceBitmap(kBitmapPackageTree), 16);
    m_images.Append(strip.WithTransparentColor(QColor(0, 153, 153)));
  }
  m_tree->clear();
  // clear() has just deleted the items, so the pointers in the map would dangle.
  m_items.clear();
  if (const auto& root = RootPackage()) {
    auto [name, id] = CallDataLayer(tessaly::_Package::kIID, [&] {
      return std::pair<std::string, int32_t>(root->get_Name(), root->GetPackageTLID());
    });
    // Passed as having no children because they are inserted on the next line, not on expansion.
    QTreeWidgetItem* top = AddItem(nullptr, QString::fromStdString(name), id, kModelImage, false);
    InsertChildPackages(ItemId(top), top);
  } else {
    // Without a root package, the children of id -1 become the top level.
    InsertChildPackages(-1, nullptr);
  }
  m_addNew->setVisible(AddNewShown());
  m_check->setVisible(CheckTextId() != 0);
  if (CheckTextId() != 0) m_check->setText(QString::fromStdString(ResourceString(CheckTextId())));
  m_check->setChecked(GetCheck());

  QTreeWidgetItem* target = nullptr;
  // The path must run from the top down, since populating one item creates the items in which the
  // next id is found. With 5, 8, 12, loading 5 brings in 8 and loading 8 brings in 12; if 12 is no
  // longer there, 8 stays the target.
  for (int32_t id : SelectionPath()) {
    auto found = m_items.find(id);
    if (found == m_items.end()) continue;
    target = found->second;
    PopulateItem(target);
  }
  if (target) {
    // Only the items above the target are opened; the target itself stays as it is.
    for (QTreeWidgetItem* up = target->parent(); up; up = up->parent()) up->setExpanded(true);
    m_tree->scrollToItem(target);
  } else {
    // With nothing found on the path the first top-level item is taken, which is null in an empty
    // tree.
    target = m_tree->topLevelItem(0);
  }
  if (target) m_tree->setCurrentItem(target);
  m_tree->setFocus();
}

void CSelectPackage::OnOK() {
  QTreeWidgetItem* selected = m_tree->currentItem();
  if (!selected) return;
  std::vector<int32_t> path;
  // Inserting at the front turns the climb from the item into a path from the top: 12 below 8
  // below 5 gives 5, 8, 12.
  for (QTreeWidgetItem* i = selected; i; i = i->parent()) path.insert(path.begin(), ItemId(i));
  // A result other than 0 is the string id of a refusal; the dialog then stays open for another
  // choice.
  if (uint32_t refusal = Select(path, m_check->isChecked())) {
    ShowMessageBox(ResourceString(refusal));
    return;
  }
  accept();
}

void CSelectPackage::OnButtonAddNew() {
  QTreeWidgetItem* selected = m_tree->currentItem();
  if (!selected) return;
  CEnterName enter(this);
  enter.m_strTitle = ResourceString(kEnterNameTitle);
  enter.m_strPrompt = ResourceString(kEnterNamePrompt);
  if (enter.DoModal() != valdo::win::IDOK) return;
  // The existing children are loaded before the package is added. Loaded afterwards, as
  // setExpanded below would cause, they could include the new package beside the item inserted
  // here.
  PopulateItem(selected);
  // Stays empty when the selected item is at the top level.
  std::optional<int32_t> grandParent;
  if (selected->parent()) grandParent = ItemId(selected->parent());
  std::optional<int32_t> id = AddNew(ItemId(selected), grandParent, enter.m_strName);
  // Without an id nothing was added, and the tree keeps its selection.
  if (!id) return;
  QTreeWidgetItem* item = AddItem(selected, QString::fromStdString(enter.m_strName), *id, kPackageImage, false);
  selected->setExpanded(true);
  m_tree->setCurrentItem(item);
}

// Gives the data object its password prompt and package chooser as callbacks, so that it can ask
// the user without creating the dialogs itself. The callbacks capture nothing, and the chooser
// gets its data object as an argument.
void InstallDataDialogs(CDorvaneData& data) {
  data.m_dialogs.askPassword = [] { return AskPasswordWithDialog(); };
  // Kept by the data object, which may outlive every window: no parent that could delete it.
  data.m_dialogs.createPackageChooser = [](CDorvaneData& d) -> std::unique_ptr<PackageChooser> {
    return std::make_unique<CSelectPackage>(d);
  };
}

}  // namespace dorvane

#include "moc_selectpackage.cpp"
