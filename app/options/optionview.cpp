/*
 * Builds a settings page of check boxes from one table and moves their states between the boxes
 * and the session's option map. Box i belongs to table row i throughout, so creation, loading,
 * clicks and applying share one index. A click records which views its flag concerns; a later
 * apply writes the whole table, passes two flags to the data layer and sends hints for the
 * recorded views. The widgets must exist before the values are loaded.
 */
#include "options/optionview.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "options/optionboolstr.h"
#include "options/optiontexts.h"

namespace dorvane {

namespace {
constexpr int kHintTreeAndLists = 11;
constexpr int kHintRequirementIds = 7;
// Bits, so that one flag can concern several views: kTree | kList is 3. A row with 0 is saved like
// the others but adds no hint.
enum Mark : unsigned { kTree = 1, kList = 2, kIds = 4 };
constexpr int kDirectEditByDoubleClick = 1406;

// The flags in the order they are written; the keys are stored settings.
struct FlagRow {
  int id;
  const char* group;
  const char* caption;
  const char* key;
  bool fallback;
  unsigned marks;
};
// Keep rows of one group together: the widget loop compares with the previous group only, so a
// scattered row would open a second box with the same title.
constexpr FlagRow kFlags[] = {
    {1454, "Common", "Add requirement category prefix to requirement ID", "AddCategoryPrefix", true, kTree | kList | kIds},
    {1141, "Common", "Add package ID to requirement ID", "AddPackageID", false, kTree | kList | kIds},
    {1285, "Common", "Select the same Item in both Tree and List", "SameSelectItem", false, kTree | kList},
    {1133, "Tree", "Show ID in Tree View", "ShowIDTree", false, kTree},
    {1162, "Tree", "Sort by ID in Tree View", "IDSortTree", false, kTree},
    {1350, "Tree", "Open branch by double-click in Project Tree", "TreeItemDblClickExpand", false, kTree},
    {1458, "Tree", "Expand Only Root Package when opening Project Tree", "RootPackageTreeOnlyExpand", false, 0},
    {1392, "List", "Show CheckBox for Multi Select", "ListCheckBox", false, kList},
    {1394, "List", "Vertical center justification of a single line", "ListVCenter", true, kList},
    {1395, "List", "Automatic line break in the multiline attributes", "ListWordBreak", true, kList},
    {1404, "List", "Automatic resize of column width", "ListColumnWidthAutoResize", false, kList},
    {1406, "List", "Direct edit by double click", "ListDoubleClickForEdit", false, kList},
    {1208, "List", "Hide requirements with change requirements", "ListNotViewHaveChild", false, kList},
    {1293, "List", "Don't Add \"Requirements for\" to the name of List tab", "NotAddRequirementStringToTitle", false,
     kList},
    {1325, "Files, members, test items, comments tab", "Don't clear text when selecting another requirement",
     "NotDeleteTextAtChange", true, 0},
    {1450, "Files, members, test items, comments tab", "Check if a change is saved when selecting another tab",
     "CheckSaveAtTabChange", false, 0},
};
}  // namespace

COptionView::COptionView(const OptionContext& context, QWidget* parent)
    : OptionPage(tr("View2"), parent), context_(context) {
  setObjectName("View2");
}

QCheckBox* COptionView::Box(int id) const {
  for (size_t i = 0; i < boxes_.size(); ++i)
    if (kFlags[i].id == id) return boxes_[i];
  return nullptr;
}

void COptionView::MakeWidgets() {
  auto* layout = new QVBoxLayout(this);
  QGroupBox* group = nullptr;
  QVBoxLayout* groupLayout = nullptr;
  for (size_t i = 0; i < std::size(kFlags); ++i) {
    const FlagRow& row = kFlags[i];
    if (!group || group->title() != tr(row.group)) {
      group = new QGroupBox(tr(row.group), this);
      groupLayout = new QVBoxLayout(group);
      layout->addWidget(group);
    }
    auto* box = new QCheckBox(tr(row.caption), group);
    box->setObjectName(QString::number(row.id));
    groupLayout->addWidget(box);
    boxes_.push_back(box);
    // Qt emits clicked for the user's clicks and not for setChecked, so loading the values does
    // not mark the page as changed.
    connect(box, &QCheckBox::clicked, this, [this, i] { OnClicked(i); });
  }
  layout->addStretch();
}

void COptionView::OnInitPage() {
  const DorvaneSession* s = context_.session;
  for (size_t i = 0; i < boxes_.size(); ++i) {
    const FlagRow& row = kFlags[i];
    // The fallback holds without a session or a stored key; a stored value replaces it, even a
    // false one.
    bool value = row.fallback;
    if (s) {
      auto it = s->OptionMap.find(row.key);
      if (it != s->OptionMap.end()) value = COptionBoolStr::IsTrue(it->second);
    }
    boxes_[i]->setChecked(value);
  }
  // The id must stay in the table, since the result of Box is used without a null check. A
  // disabled box keeps its state and is still written on apply.
  Box(kDirectEditByDoubleClick)->setEnabled(!context_.threePane);
}

void COptionView::OnClicked(size_t row) {
  const unsigned marks = kFlags[row].marks;
  treeMark_ |= (marks & kTree) != 0;
  listMark_ |= (marks & kList) != 0;
  idMark_ |= (marks & kIds) != 0;
  changed_ = true;
  SetModified();
}

bool COptionView::OnApply() {
  if (!changed_ || !context_.session) return true;
  auto& map = context_.session->OptionMap;
  for (size_t i = 0; i < boxes_.size(); ++i) {
    std::string text;
    COptionBoolStr::ToString(boxes_[i]->isChecked(), text);
    map[kFlags[i].key] = text;
  }
  if (context_.data) {
    // The loop above has just stored both keys, so these lookups find them; operator[] would
    // otherwise insert an empty entry.
    context_.data->SetAddCategoryPrefixFlag(COptionBoolStr::IsTrue(map["AddCategoryPrefix"]));
    context_.data->SetAddPackageIDFlag(COptionBoolStr::IsTrue(map["AddPackageID"]));
    context_.data->SaveAppSettings();
  }
  // Tree and list share one hint, so a flag marked for both, such as 1285, sends it once.
  if (treeMark_ || listMark_) SendOptionsHint(context_, kHintTreeAndLists);
  if (idMark_) SendOptionsHint(context_, kHintRequirementIds);
  changed_ = false;
  return true;
}

}  // namespace dorvane

#include "moc_optionview.cpp"
