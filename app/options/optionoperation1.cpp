/*
 * Edits a project's on/off behaviour options as a column of check boxes built from one table, plus
 * a relationship type. Loading copies the session's stored texts into the boxes; a click adjusts
 * what depends on it and records which views it concerns; the apply stores the texts and then
 * notifies those views. Some options go to the project straight away, the others only into the
 * session's option map. The boxes hold the edit and the map the stored state, and the SysML
 * handling looks at both.
 */
#include "options/optionoperation1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include "data/columns/attributeitem.h"
#include "data/columns/attributelist.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/columns/multilanguagesettings.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "options/optionboolstr.h"
#include "options/optiontexts.h"
#include "platform/text/utf.h"
#include "shell/dorvanehint.h"
#include "shell/messagebox.h"

namespace dorvane {

namespace win = valdo::win;

namespace {
// Bits that OnClicked gathers in marks_ and OnApply turns into view notifications. Switches may
// share a bit: clicking both "Enable to delete items" and "Move to Trash package" sets bit 1
// twice, so one trash hint goes out.
enum Mark : unsigned { kTrashMark = 1, kAttributeMark = 2, kDivisionsMark = 4, kStereotypeMark = 8, kExFormatMark = 16,
                       kIdSortMark = 32 };
enum Id {
  kSysML = 1461, kCountStatus = 1191, kCanDelete = 1127, kDeleteRequirements = 1192, kConfirmDelete = 1132,
  kUseTrash = 1181, kShowTrash = 1180, kAutoRelation = 1131, kRelationTypeFlag = 1376, kMoveAdd = 1173,
  kMoveDelete = 1174, kMoveCategory = 1478, kDivisions = 1190, kReviewFlag = 1060, kListForm = 1283,
  kIdInSummary = 1297, kPackageIdInSummary = 1354, kIdSort = 1412, kStereotype = 1374, kMapAsChild = 1382,
  kExFormat = 1384
};
constexpr int kHintTrash = 12, kHintAttributeDisplay = 8, kHintStereotype = 15, kHintExFormat = 16;
constexpr int kNesting = 2;
constexpr int32_t kIdAttribute = 177;
constexpr int32_t kSortNumeric = 64, kSortText = 1;
constexpr uint32_t kMsgExFormatBlocksSysML = 288, kMsgProfileTypes = 422,
                   kMsgConfirmSysML = 134;

struct Switch {
  int id;
  const char* caption;
  const char* key;  // stored option
  unsigned mark;
};
// Row order matters twice: it is the order on the page, and boxes_[i] is the check box of
// kSwitches[i] throughout. A new row needs its own id and key, because Box stops at the first
// matching id and FlagText searches by key.
constexpr Switch kSwitches[] = {
    {kSysML, "SysML data Project", "IsSysML", 0},
    {kCountStatus, "Count and save requirement status when closing project", "AutoSaveCountStatus", 0},
    {kCanDelete, "Enable to delete items", "CanDelete", kTrashMark},
    {kDeleteRequirements, "Enable to delete requirements", "NotDeleteRequirement", 0},
    {kConfirmDelete, "Confirm when deleting", "ConfirmDelete", 0},
    {kUseTrash, "Move to Trash package", "UseTrash", kTrashMark},
    {kShowTrash, "Show Trash package", "ShowTrash", kTrashMark},
    {kAutoRelation, "Create a relationship when generating a child requirement", "AutoAddRealize", 0},
    {kRelationTypeFlag, "Specify the type of relationship", "AutoAddRelTypeFlag", 0},
    {kMoveAdd, "Create relationship when moving requirement", "AutoMoveAddRealize", 0},
    {kMoveDelete, "Delete relationship when moving requirement", "AutoMoveDelRealize", 0},
    {kMoveCategory,
     "Change to the specified Requirement Category of the destination package when moving requirement",
     "AutoMoveChangeRequirementCategory", 0},
    {kDivisions, "Use Divisions as Member", "UseGroup", kDivisionsMark},
    {kReviewFlag, "Turn off \"Review Required\" flag when the Source Requirement List for Review is empty",
     "AutoRemoveReviewFlag", 0},
    {kListForm, "Display Attribute by list form on this project", "FixViewMode2", kAttributeMark},
    {kIdInSummary, "Save ID in front of requirement summary", "AddIDInDescription", 0},
    {kPackageIdInSummary, "Add PackageID instead of automatic ID prefix", "AddPackageIDInDescription", 0},
    {kIdSort, "Sort RequirementID as numerical value", "ReqIDSortAsNumber", kIdSortMark},
    {kStereotype, "Use stereotype on relationship with UML Item", "UseRealisationStereotype", kStereotypeMark},
    {kMapAsChild, "Save a relationship map as requirement's child diagram", "SaveDiagramAsRequirementsChild", 0},
    {kExFormat, "Use extended format in requirement's detail", "UseExFormat", kExFormatMark},
};
// "Enable to delete requirements" is stored the other way round.
bool Inverted(int id) { return id == kDeleteRequirements; }
}  // namespace

COptionOperation1::COptionOperation1(const OptionContext& context, QWidget* parent)
    : OptionPage(tr("General Features 1"), parent), context_(context) {
  setObjectName("GeneralFeatures1");
}

// Bounded by boxes_, so before MakeWidgets it answers null. Callers here use the result unchecked,
// which holds only for ids in the table once the widgets exist.
QCheckBox* COptionOperation1::Box(int id) const {
  for (size_t i = 0; i < boxes_.size(); ++i)
    if (kSwitches[i].id == id) return boxes_[i];
  return nullptr;
}

void COptionOperation1::MakeWidgets() {
  auto* layout = new QVBoxLayout(this);
  for (const Switch& s : kSwitches) {
    auto* box = new QCheckBox(tr(s.caption), this);
    box->setObjectName(QString::number(s.id));
    boxes_.push_back(box);
    layout->addWidget(box);
    // setChecked does not emit clicked, so filling the boxes in OnInitPage or OnClicked does not
    // run OnClicked again.
    connect(box, &QCheckBox::clicked, this, [this, id = s.id] { OnClicked(id); });
    if (s.id == kRelationTypeFlag) {
      relationType_ = new QComboBox(this);
      relationType_->setObjectName("1377");
      for (uint32_t text : {601u, 602u, 603u}) relationType_->addItem(Q(OptionText(text)));
      layout->addWidget(relationType_);
      connect(relationType_, &QComboBox::activated, this, [this] {
        changed_ = true;
        SetModified();
      });
    }
  }
  layout->addStretch();
}

bool COptionOperation1::Flag(const char* key) const {
  return context_.session && COptionBoolStr::IsTrue(context_.session->Option(key));
}

bool COptionOperation1::IsSysML() const { return Flag("IsSysML"); }

void COptionOperation1::OnInitPage() {
  if (!context_.projectOpen || !context_.session) {
    SetReadOnly();
    changed_ = false;
    marks_ = 0;
    return;
  }
  for (size_t i = 0; i < boxes_.size(); ++i) {
    bool value = Flag(kSwitches[i].key);
    boxes_[i]->setChecked(Inverted(kSwitches[i].id) ? !value : value);
  }
  DisableSysMLControls();
  // An empty or non-numeric text becomes 0, and a number outside 0 to 2 falls back to 0 as well:
  // "2" selects the third entry, "7" the first.
  long relation = std::strtol(context_.session->Option("AutoAddRelType").c_str(), nullptr, 10);
  relationType_->setCurrentIndex(relation >= 0 && relation <= kNesting ? static_cast<int>(relation) : 0);
  // With translation enabled, the list form is forced on and the extended format off. The boxes
  // themselves are set, so a later apply stores these forced values too.
  translation_ = context_.session->m_pMultiLanguageSettings && context_.session->m_pMultiLanguageSettings->bTransEnabled;
  if (translation_) {
    Box(kListForm)->setChecked(true);
    Box(kListForm)->setEnabled(false);
    Box(kExFormat)->setChecked(false);
    Box(kExFormat)->setEnabled(false);
  }
  // Must run after translation_ is set, because it decides again whether the extended format box
  // is enabled.
  UpdateEnabled();
  changed_ = sysmlChanged_ = false;
  marks_ = 0;
}

void COptionOperation1::DisableSysMLControls() {
  if (!IsSysML()) return;
  for (int id : {kSysML, kIdInSummary, kExFormat, kAutoRelation, kRelationTypeFlag}) Box(id)->setEnabled(false);
  relationType_->setEnabled(false);
}

// Works from each governing box down to those that depend on it, since later lines ask isEnabled
// of boxes set earlier. With kAutoRelation unticked and kMoveAdd still ticked, kMoveAdd is
// disabled and therefore kMoveDelete too. Ticks are not touched, so a disabled box keeps its value
// and is still stored.
void COptionOperation1::UpdateEnabled() {
  // Without this return the lines below would enable boxes that ApplyReadOnly has disabled.
  if (IsReadOnly()) return;
  const bool sysml = IsSysML() || Box(kSysML)->isChecked();
  const bool canDelete = Box(kCanDelete)->isChecked();
  for (int id : {kConfirmDelete, kUseTrash, kDeleteRequirements}) Box(id)->setEnabled(canDelete);
  Box(kShowTrash)->setEnabled(canDelete && Box(kUseTrash)->isChecked());
  const bool autoRelation = Box(kAutoRelation)->isChecked();
  Box(kMoveAdd)->setEnabled(autoRelation);
  Box(kRelationTypeFlag)->setEnabled(autoRelation && !sysml);
  relationType_->setEnabled(Box(kRelationTypeFlag)->isChecked() && Box(kRelationTypeFlag)->isEnabled());
  Box(kMoveDelete)->setEnabled(Box(kMoveAdd)->isChecked() && Box(kMoveAdd)->isEnabled());
  Box(kPackageIdInSummary)->setEnabled(Box(kIdInSummary)->isChecked());
  if (sysml) {
    for (int id : {kIdInSummary, kAutoRelation, kRelationTypeFlag}) Box(id)->setEnabled(false);
    relationType_->setEnabled(false);
  }
  Box(kExFormat)->setEnabled(!sysml && !translation_);
  // A stored SysML setting cannot be taken back here, while a tick not yet applied can still be
  // removed.
  if (IsSysML()) Box(kSysML)->setEnabled(false);
}

// Marks only add up: ticking a box and unticking it again leaves its mark set, so the views are
// told although the value ended unchanged.
void COptionOperation1::OnClicked(int id) {
  for (const Switch& s : kSwitches)
    if (s.id == id) marks_ |= s.mark;
  // SysML and the extended format exclude each other. The tick is taken back and the method leaves
  // before changed_ is set, so a refused click does not count as an edit.
  if (id == kSysML && Box(kSysML)->isChecked()) {
    if (Box(kExFormat)->isChecked()) {
      Box(kSysML)->setChecked(false);
      ShowMessageBox(OptionText(kMsgExFormatBlocksSysML), win::MB_OK | win::MB_ICONEXCLAMATION);
      return;
    }
    for (int off : {kIdInSummary, kPackageIdInSummary, kExFormat}) Box(off)->setChecked(false);
    for (int on : {kAutoRelation, kRelationTypeFlag}) Box(on)->setChecked(true);
    relationType_->setCurrentIndex(kNesting);
  }
  if (id == kSysML) sysmlChanged_ = true;
  UpdateEnabled();
  changed_ = true;
  SetModified();
}

// Takes the text from the box, not from the map. For the inverted switch, a ticked "Enable to
// delete requirements" gives the text for false under NotDeleteRequirement. A key outside the
// table gives an empty text.
std::string COptionOperation1::FlagText(const char* key) const {
  std::string text;
  for (size_t i = 0; i < boxes_.size(); ++i)
    if (std::string_view(kSwitches[i].key) == key)
      COptionBoolStr::ToString(Inverted(kSwitches[i].id) ? !boxes_[i]->isChecked() : boxes_[i]->isChecked(), text);
  return text;
}

// The map entry is set before the project is asked, so it keeps the new text after a refusal.
// Session and data are used unchecked; OnApply has tested both.
bool COptionOperation1::WriteProjectOption(const char* key, const std::string& text) {
  context_.session->OptionMap[key] = text;
  if (context_.data->SetOption(key, text)) return true;
  ShowMessageBox(ErrorOccurredText(context_.data->GetLastError()), win::MB_OK | win::MB_ICONERROR);
  return false;
}

bool COptionOperation1::WriteFlagOption(const char* key) { return WriteProjectOption(key, FlagText(key)); }

// Returning false leaves changed_ set, so the next apply starts over from the boxes. Options
// written before the failure stay written and are written again then.
bool COptionOperation1::OnApply() {
  if (!changed_ || !context_.session || !context_.data) return true;
  DorvaneSession& session = *context_.session;
  CDorvaneData& data = *context_.data;
  if ((session.bUseExFormat != 0) != Box(kExFormat)->isChecked()) SendOptionsHint(context_, kHintExFormat);
  // Fixed before the setup below runs, because the answer is needed again at the end and IsSysML
  // reads stored state that may have changed by then.
  const bool toSysML = sysmlChanged_ && Box(kSysML)->isChecked() && !IsSysML();
  if (toSysML) {
    // The check for profile types and the question both come before the first option is written,
    // so a refusal or a No leaves the options as they were.
    if (data.HasProfileRequirementType()) {
      ShowMessageBox(OptionText(kMsgProfileTypes), win::MB_OK | win::MB_ICONEXCLAMATION);
      return false;
    }
    if (ShowMessageBox(OptionText(kMsgConfirmSysML), win::MB_YESNO | win::MB_ICONQUESTION) != win::IDYES) return false;
    if (!data.SetupSysMLRequirementTypes(false)) return false;
  }
  DisableSysMLControls();
  for (const char* key : {"AutoAddRealize", "AutoMoveAddRealize", "AutoMoveDelRealize", "AutoMoveChangeRequirementCategory"})
    if (!WriteFlagOption(key)) return false;
  auto toMap = [&](const char* key) { session.OptionMap[key] = FlagText(key); };
  for (const char* key : {"CanDelete", "ConfirmDelete", "UseTrash", "ShowTrash", "AutoSaveCountStatus",
                          "NotDeleteRequirement", "UseGroup", "AutoRemoveReviewFlag", "FixViewMode2",
                          "AddIDInDescription", "AddPackageIDInDescription"})
    toMap(key);
  // Flag reads the map, so the loop above must already have filled these two entries.
  data.SetAddIDInDescriptionFlag(Flag("AddIDInDescription"), Flag("AddPackageIDInDescription"));
  toMap("ReqIDSortAsNumber");
  toMap("UseRealisationStereotype");
  if (!WriteFlagOption("SaveDiagramAsRequirementsChild")) return false;
  if (!WriteFlagOption("UseExFormat")) return false;
  session.bUseExFormat = Box(kExFormat)->isChecked() ? 1 : 0;
  if (!WriteFlagOption("AutoAddRelTypeFlag")) return false;
  if (!Box(kSysML)->isChecked()) {
    // A refusal is shown and the apply goes on.
    WriteProjectOption("AutoAddRelType", std::to_string(std::max(0, relationType_->currentIndex())));
  }
  // These hints go out after the writes, so a view that reads the options on being told finds the
  // new values.
  if (marks_ & kTrashMark) SendOptionsHint(context_, kHintTrash);
  if (marks_ & kAttributeMark) SendOptionsHint(context_, kHintAttributeDisplay);
  if ((marks_ & kDivisionsMark) && context_.updateAllViews) {
    CDorvaneHint none;
    context_.updateAllViews(hint::kMemberSettingsChanged, &none);
    context_.updateAllViews(hint::kMembersChanged, &none);
  }
  if (marks_ & kStereotypeMark) SendOptionsHint(context_, kHintStereotype);
  if (marks_ & kExFormatMark) SendOptionsHint(context_, kHintExFormat);
  // Hands the new sort rule to the live ID attribute. Only an empty text or "false" in any letter
  // case means text order (1); "true", like any other text, means numeric order (64).
  if ((marks_ & kIdSortMark) && data.m_pRequirementAttributeFactory) {
    const std::string sort = session.Option("ReqIDSortAsNumber");
    if (CAttributeItem* id = data.m_pRequirementAttributeFactory->AllItems().GetAttrByID(kIdAttribute))
      id->SetSortMode(!sort.empty() && !valdo::text::EqualsNoCase(sort, "false") ? kSortNumeric : kSortText);
  }
  if (toSysML) QuerySiblings(sibling::kReloadLists);
  changed_ = sysmlChanged_ = false;
  return true;
}

void COptionOperation1::ApplyReadOnly() {
  if (!relationType_) return;
  for (QCheckBox* b : boxes_) b->setEnabled(false);
  relationType_->setEnabled(false);
}

bool COptionOperation1::OnQueryCancel() { return QuerySiblings(sibling::kMayCancel) == 0; }

}  // namespace dorvane

#include "moc_optionoperation1.cpp"
