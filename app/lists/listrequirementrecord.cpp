/*
 * Turns a requirement into a list row whose cells show and sort its attributes and, for text and
 * flags, write them back. MakeCells picks a cell class by attribute kind; text and computed cells
 * read through GetAttributeText, cache the result and build their sort keys from it. Refresh drops
 * those caches and the row colour, and the next use fills them again. A write takes the exclusive
 * lock, sets the attribute, updates the requirement and gives the lock back; then NotifyWritten
 * tells the views and runs the change command. A failed write shows the error and rereads the
 * requirement instead.
 */
#include "lists/listrequirementrecord.h"

#include <typeinfo>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "data/attributevalues.h"
#include "data/columns/attributeitem.h"
#include "data/columns/attributelist.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/columns/columnformats.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "lists/cachestatuses.h"
#include "lists/listservices.h"
#include "platform/com/variant.h"
#include "resources/stringtable.h"
#include "shell/dorvanehint.h"
#include "shell/executecommand.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/requirement.h"
#include "ui/report/reportcontrol.h"

namespace dorvane {

namespace com = valdo::com;

namespace {

constexpr int32_t kAttrId = 177;
constexpr int32_t kAttrDetail = 185;
constexpr int32_t kAttrPriorityValue = 244;
constexpr int32_t kAttrDetailRtf = 289;
using columns::kKindComputed;
using columns::kKindFlag;
using columns::kKindIcon;
constexpr int32_t kFlagsNotEditableInLists = 256 | 512;

// The sort mode of the column the control sorts by when it shows this attribute, else the
// attribute's own.
int32_t SortModeOf(const valdo::ui::ReportRecord& row, const CAttributeItem& attribute) {
  // A row outside a control, a control with no sort column, a column of another class and a column
  // of another attribute all end at the attribute's own mode.
  if (row.control())
    if (const valdo::ui::ReportColumn* sorted = row.control()->sortColumn()) {
      const auto* column = typeid(*sorted) == typeid(CListRequirementReportColumn)
                               ? static_cast<const CListRequirementReportColumn*>(sorted)
                               : dynamic_cast<const CListRequirementReportColumn*>(sorted);
      if (column && column->GetAttributeId() == attribute.GetId()) return column->GetSortMode();
    }
  return attribute.GetSortMode();
}

// A cell's sort key, in the room of the last one when it has one.
void StoreKey(std::unique_ptr<AttributeSortKey>& slot, AttributeSortKey key) {
  // Assigning into the existing key keeps its address, which matters because sortKey() hands out
  // raw pointers to it.
  if (slot)
    *slot = std::move(key);
  else
    slot = std::make_unique<AttributeSortKey>(std::move(key));
}

// One function per kind of cell, so that a column mixing kinds sorts through compare(), which
// orders cells of another kind differently.
template <class Cell>
int CompareKeysOf(const void* a, const void* b) {
  // The void pointers are the ones sortKey() gave out, so both must point to an AttributeSortKey.
  return CompareAttributeSortKeys(*static_cast<const AttributeSortKey*>(a), *static_cast<const AttributeSortKey*>(b));
}

}  // namespace

// ---- Texts -------------------------------------------------------------------------------

std::string GetAttributeText(const ListServices& services, tessaly::_Requirement& requirement,
                             const CAttributeItem& attribute) {
  const int32_t id = attribute.GetId();
  if (attribute.GetKind() == kKindComputed) {
    // The variables are gathered anew on each call, which is one reason the cells cache the text
    // they get from here.
    std::unique_ptr<CalcValues> values = GetPriorityValueVariables(services.ValueSources(), &requirement);
    if (id == kAttrPriorityValue) return attribute.GetCalculatedText(*values);
    // The lookup is by caption, so a computed attribute finds its value only when its caption
    // equals the variable's name. A missing name shows "0", and the cast to int drops any
    // fraction.
    auto it = values->find(attribute.GetCaption());
    return std::to_string(it == values->end() ? 0 : static_cast<int>(it->second));
  }
  if (id == kAttrId) {
    std::string text = requirement.GetAttributeString(kAttrId);
    // With the option on, parent package ID "P1-" and stored ID "12" show as "P1-12". The text
    // cell's onEditChanged takes the same prefix off before it stores.
    return services.OptionIsTrue("AddPackageID") ? requirement.GetParentPackageID() + text : text;
  }
  if (id == kAttrDetailRtf) return services.detailRtf ? services.detailRtf(requirement) : requirement.get_RTFDetail();
  return requirement.GetAttributeString(id);
}

// ---- The row -----------------------------------------------------------------------------

CListRequirementRecord::CListRequirementRecord(const ListServices& services,
                                               com::ComPtr<tessaly::_Requirement> requirement,
                                               CAttributeList* attributes, CCacheStatuses* statusCache)
    : CListDorvaneRecord(services, attributes),
      requirement_(std::move(requirement)),
      handle_(requirement_ ? requirement_->get_TLAID() : 0),
      statusCache_(statusCache) {
  // A list of a whole project has a row per requirement and shows a screenful: the cells wait
  // until the row is shown, sorted, searched, printed or exported.
  setEditable(ComputeEditable());
  deferItems();
}

// C++ destroys this class's members before its base, so cells left for the base to remove would
// reach through row_ for a requirement_ that is already gone.
CListRequirementRecord::~CListRequirementRecord() {
  // Cells release their locks while the requirement is still held.
  removeAllItems();
}

// The list has as many rows as the project has requirements: each row's cells go into one
// block of their size (the check box the list may put first included).
void CListRequirementRecord::ReserveCells(const std::vector<CAttributeItem*>& attributes) {
  // The switch must pick the same class per kind as MakeCells, or the room reserved does not match
  // the cells made.
  size_t bytes = roomFor<CListRecordItemCheckBox>();
  for (const CAttributeItem* attribute : attributes) {
    switch (attribute->GetKind()) {
      case kKindFlag: bytes += roomFor<CListRequirementRecordItemCheck>(); break;
      case kKindIcon: bytes += roomFor<CListRequirementRecordItemIcon>(); break;
      case kKindComputed: bytes += roomFor<CListRequirementRecordItemCalcValue>(); break;
      default: bytes += roomFor<CListRequirementRecordItemText>(); break;
    }
  }
  // Three attributes reserve four places: the extra one is the check box, whose bytes are counted
  // at the start whether or not the list shows it.
  reserveItems(attributes.size() + 1, bytes);
}

// The version control lock counts only when the status cache says version control is in use;
// without a cache only the requirement's own lock is asked.
bool CListRequirementRecord::ComputeEditable() const {
  if (requirement_->get_IsLocked()) return false;
  if (statusCache_ && statusCache_->m_bVersionControl && requirement_->GetIsLockByVersionControl()) return false;
  return true;
}

// Also starts the colour and the row's editable state afresh, which createDeferredItems leaves
// alone.
void CListRequirementRecord::CreateItems() {
  textColor_.reset();
  MakeCells();
  setEditable(ComputeEditable());
}

// The constructor or a later Refresh has already set the row's editable state, and the colour is
// worked out on demand, so only the cells are left to make.
void CListRequirementRecord::createDeferredItems() { MakeCells(); }

// Text and computed cells keep a reference to their attribute, so the column set's items must
// outlive the cells made here. Without a column set the row gets only what the base class makes.
void CListRequirementRecord::MakeCells() {
  static const std::vector<CAttributeItem*> kNoAttributes;
  const std::vector<CAttributeItem*>& attributes = m_pAttributeList ? m_pAttributeList->Items() : kNoAttributes;
  ReserveCells(attributes);
  // The base goes first so that its check cell, when the list has one, takes index 0;
  // isItemEditable counts on that order.
  CListDorvaneRecord::CreateItems();
  for (CAttributeItem* attribute : attributes) {
    valdo::ui::ReportRecordItem* cell = nullptr;
    switch (attribute->GetKind()) {
      case kKindFlag: cell = add<CListRequirementRecordItemCheck>(*this, attribute->GetId()); break;
      case kKindIcon: cell = add<CListRequirementRecordItemIcon>(*this); break;
      case kKindComputed: cell = add<CListRequirementRecordItemCalcValue>(*this, *attribute); break;
      default: cell = add<CListRequirementRecordItemText>(*this, *attribute); break;
    }
    cell->setEditable(CellEditable(*attribute));
  }
}

// The ID is closed to editing while IDs are given automatically; without a status cache it stays
// open. The detail text is editable only when the session does not use the extended format and the
// requirement has no linked document.
bool CListRequirementRecord::CellEditable(const CAttributeItem& attribute) const {
  if (attribute.TestFlags(kFlagsNotEditableInLists)) return false;
  if (attribute.GetId() == kAttrId) return !(statusCache_ && statusCache_->m_bAutoIDEnabled);
  if (attribute.GetId() == kAttrDetail) return !services_.session->bUseExFormat && !requirement_->IsUseLinkedDocument();
  return true;
}

// While the cells are deferred this answers from the column set, so asking does not force them to
// be made. It must agree with what MakeCells passes to setEditable.
bool CListRequirementRecord::isItemEditable(int index) const {
  if (!itemsDeferred()) return CListDorvaneRecord::isItemEditable(index);
  if (index < 0) return false;
  // The check cell first, then a cell per column of the set, as MakeCells makes them.
  const int first = HasCheckCell() ? 1 : 0;
  if (index < first) return true;
  if (!m_pAttributeList) return false;
  const std::vector<CAttributeItem*>& attributes = m_pAttributeList->Items();
  // With a check cell, index 3 means attributes[2]. The index is at least first here, so the cast
  // cannot wrap, and an index past the set gives false.
  const auto at = static_cast<size_t>(index - first);
  return at < attributes.size() && CellEditable(*attributes[at]);
}

// Later rules override earlier ones: first the status colour or the finished and approved colours,
// then must-review, then overdue, then recently modified. An option of 0 counts as not set and
// leaves the colour chosen so far. Without a status cache the colour is 0.
uint32_t CListRequirementRecord::ComputeTextColor() const {
  if (!statusCache_) return 0;
  const CCacheStatuses& cache = *statusCache_;
  tessaly::_Requirement& r = *requirement_;
  auto take = [](uint32_t& colour, uint32_t option) {
    if (option) colour = option;
  };
  uint32_t colour = 0;
  const bool finished = r.get_IsFinished();
  const bool approved = r.get_IsApproved();
  if (cache.m_bUseTLColor) {
    const auto& map = services_.data->m_mapStatusColor;
    auto it = map.find(r.get_Status());
    colour = it == map.end() ? 0 : it->second;
  } else {
    if (finished) take(colour, cache.m_clrConsidered);
    // A requirement both finished and approved takes the approved colour when that option is set,
    // since this runs second.
    if (approved) take(colour, cache.m_clrApproved);
  }
  const bool open = !finished && !approved;
  if (open && r.get_IsReconsider()) take(colour, cache.m_clrMustReview);
  // No due date (0) is never overdue; a due date is overdue once its whole day has passed.
  const double due = r.get_TimeLimit();
  if (open && due != 0) {
    const QDateTime dueDay(DateTimeFromOle(std::floor(due)).date(), QTime(0, 0));
    // With a due time of 15:00 on the 10th, dueDay is midnight at the start of the 10th, and the
    // row is overdue only after midnight at the start of the 11th. The time of day in the due date
    // plays no part.
    if (dueDay.addDays(1) < services_.Now()) take(colour, cache.m_clrTimeLimit);
  }
  const std::string& login = services_.session->m_strLoginUserName;
  if (!login.empty()) {
    const QDateTime modified = DateTimeFromOle(r.get_ModifiedDate());
    // The user's own changes count from this login, and other people's from the previous one, so
    // the row shows what others did while the user was away. Each case has its own colour option,
    // and a start time that is not valid marks nothing.
    const SessionDateTime& since =
        r.get_LastModifiedUser() == login ? services_.session->m_dtLogin : services_.session->m_dtLastLogin;
    const uint32_t option = r.get_LastModifiedUser() == login ? cache.m_clrCurrentLoginModified : cache.m_clrModified;
    if (since.status == SessionDateTime::Status::Valid && modified > since.value) take(colour, option);
  }
  return colour;
}

uint32_t CListRequirementRecord::GetTextColor() const {
  // The optional tells "not worked out yet" from a colour of 0, so a black row is not computed
  // again at each draw.
  if (!textColor_) textColor_ = ComputeTextColor();
  return *textColor_;
}

void CListRequirementRecord::getItemMetrics(const valdo::ui::ReportItemArgs&, valdo::ui::ReportItemMetrics& metrics) const {
  const uint32_t c = GetTextColor();
  // Red is in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
  metrics.foreground = QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void CListRequirementRecord::Refresh() {
  textColor_.reset();
  setEditable(ComputeEditable());
  // Cells still to be made read everything afresh anyway.
  if (itemsDeferred()) return;
  // The cells stay in place and only forget what they cached; each reads the requirement again
  // when next asked. The check test uses the base class, and the virtual RefreshValue does the
  // right thing for the flag cell.
  for (int i = 0; i < itemCount(); ++i) {
    valdo::ui::ReportRecordItem* cell = item(i);
    if (auto* t = dynamic_cast<CListRequirementRecordItemText*>(cell)) t->Reload();
    else if (auto* c = dynamic_cast<CListRecordItemCheck*>(cell)) c->RefreshValue();
    else if (auto* ic = dynamic_cast<CListRequirementRecordItemIcon*>(cell)) ic->Reload();
    else if (auto* v = dynamic_cast<CListRequirementRecordItemCalcValue*>(cell)) v->Reload();
  }
}

// Only the colour is dropped; the cells keep their texts and keys. The next getItemMetrics works
// the colour out again.
void CListRequirementRecord::RefreshStatus() { textColor_.reset(); }

// Computed values may depend on the attribute just changed, so they are dropped with the colour,
// while the other cells keep their cached values.
void CListRequirementRecord::OnPropertyChanged() {
  textColor_.reset();
  if (itemsDeferred()) return;
  for (int i = 0; i < itemCount(); ++i)
    if (auto* v = dynamic_cast<CListRequirementRecordItemCalcValue*>(item(i))) v->Reload();
}

std::string CListRequirementRecord::GetItemText(const CAttributeItem& attribute) const {
  return GetAttributeText(services_, *requirement_, attribute);
}

// Views are told before the change command runs. A runChangeCommand hook replaces the built-in
// command altogether, and that command executes only if Make succeeds.
void CListRequirementRecord::NotifyWritten(QObject* sender) const {
  if (services_.broadcast) {
    CDorvaneHint hint;
    hint.SetValue(handle_);
    services_.broadcast(sender, hint::kRefreshElement, hint);
  }
  if (services_.runChangeCommand) {
    services_.runChangeCommand(handle_);
  } else {
    CExecuteCommand command(*services_.data, *services_.session);
    if (command.Make(handle_, CExecuteCommand::kUpdate, CExecuteCommand::kRequirementAttribute)) command.Execute();
  }
}

void CListRequirementRecord::ShowWriteError() const {
  // Reads the requirement's last error, so callers show it before they make further calls on the
  // requirement, such as Refresh.
  std::string reason = requirement_->GetLastError();
  if (reason.empty()) reason = ResourceString(448);
  ShowMessageBox(FormatText(ResourceString(287).c_str(), ResolveMessageKey(reason).c_str()));
}

// ---- Text cell ---------------------------------------------------------------------------

CListRequirementRecordItemText::CListRequirementRecordItemText(CListRequirementRecord& row, const CAttributeItem& attribute)
    : row_(row), attribute_(attribute) {}

CListRequirementRecordItemText::~CListRequirementRecordItemText() {
  // A refill or update that destroys the cell during an edit must not leave the lock behind.
  if (lockHeld_) ReleaseLock(true);
}

const std::string& CListRequirementRecordItemText::Text() const {
  // A separate flag is needed because an empty text is a valid result; testing text_ for emptiness
  // would read such an attribute again at every draw.
  if (!loaded_) {
    text_ = GetAttributeText(row_.Services(), row_.Requirement(), attribute_);
    loaded_ = true;
  }
  return text_;
}

QString CListRequirementRecordItemText::caption() const { return QString::fromStdString(Text()); }

int CListRequirementRecordItemText::compare(const valdo::ui::ReportRecordItem& other) const {
  // A sort compares cells of one column: the exact type is the usual case and costs less to
  // tell than a cast.
  const CListRequirementRecordItemText* o = typeid(other) == typeid(*this)
                                                ? static_cast<const CListRequirementRecordItemText*>(&other)
                                                : dynamic_cast<const CListRequirementRecordItemText*>(&other);
  if (!o) return ReportRecordItem::compare(other);
  // This cell's sort kind is used for both sides, so the two keys are always of the same kind.
  const int32_t kind = SortKind();
  if (const CCacheStatuses* cache = row_.StatusCache()) {
    // Positions are read straight from the cache rather than from a stored key, so a changed list
    // order shows at once. Positions 3 and 1 give 2, which puts this cell after the other.
    if (kind == sortkind::kListOrder + 180) return cache->StatusPosition(Text()) - cache->StatusPosition(o->Text());
    if (kind == sortkind::kListOrder + 218) return cache->TypePosition(Text()) - cache->TypePosition(o->Text());
  }
  return CompareAttributeSortKeys(SortKey(kind), o->SortKey(kind));
}

// The returned pointer refers to the key this cell owns. It is good until Reload or a commit frees
// the key, so it must not be kept beyond the sort.
valdo::ui::ReportSortKey CListRequirementRecordItemText::sortKey() const {
  const int32_t kind = SortKind();
  const CCacheStatuses* cache = row_.StatusCache();
  if (cache && (kind == sortkind::kListOrder + 180 || kind == sortkind::kListOrder + 218)) {
    // The list's positions are read at every sort, as compare() reads them at every pair.
    AttributeSortKey key;
    key.kind = kind;
    key.number = kind == sortkind::kListOrder + 180 ? cache->StatusPosition(Text()) : cache->TypePosition(Text());
    StoreKey(sortKey_, std::move(key));
    return {&*sortKey_, &CompareKeysOf<CListRequirementRecordItemText>};
  }
  // SortKey fills sortKey_ here, which is what makes the dereference on the next statement valid.
  valdo::ui::ReportSortKey offered{&SortKey(kind), &CompareKeysOf<CListRequirementRecordItemText>};
  offered.hasPrefix = AttributeSortKeyPrefix(*sortKey_, offered.prefix);
  return offered;
}

// Resolved at every call, so a new sort mode on the column takes effect without a Reload; SortKey
// sees the different kind and rebuilds.
int32_t CListRequirementRecordItemText::SortKind() const {
  return ResolveSortKind(row_.Services().ValueSources(), attribute_.GetId(), SortModeOf(row_, attribute_));
}

const AttributeSortKey& CListRequirementRecordItemText::SortKey(int32_t kind) const {
  if (!sortKey_ || sortKey_->kind != kind)
    StoreKey(sortKey_, MakeAttributeSortKey(row_.Services().ValueSources(), attribute_.GetId(), Text(), kind));
  return *sortKey_;
}

// The control is asked first, so a refused edit takes no lock. Once taken, the lock is held for
// the whole time the editor is open, until commit, cancel or the cell's destruction.
bool CListRequirementRecordItemText::onRequestEdit(const valdo::ui::ReportItemArgs& args) {
  if (!args.control || !args.control->canEdit(args.record, args.column, this)) return false;
  TraceLog("CListRequirementRecordItemText::OnRequestEdit %s", row_.Requirement().get_Name().c_str());
  if (!row_.Requirement().SetExclusiveLock(true)) return false;
  lockHeld_ = true;
  return true;
}

void CListRequirementRecordItemText::onEditCanceled(const valdo::ui::ReportItemArgs&) {
  TraceLog("CListRequirementRecordItemText::OnEditCanceled %s", row_.Requirement().get_Name().c_str());
  ReleaseLock(false);
}

void CListRequirementRecordItemText::onEditChanged(const valdo::ui::ReportItemArgs& args, const QString& typed) {
  tessaly::_Requirement& r = row_.Requirement();
  TraceLog("CListRequirementRecordItemText::OnEditChanged %s", r.get_Name().c_str());
  std::string text = typed.toStdString();
  if (attribute_.GetId() == kAttrId) {
    // With parent package ID "P1-", typing "P1-12" stores "12"; a text that does not start with
    // the prefix is stored as typed.
    const std::string prefix = r.GetParentPackageID();
    if (!prefix.empty() && text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
  }
  // A commit of the stored text is no change: a save would stamp the requirement with a date and
  // user and run the change hook for an edit nobody made.
  if (text == r.GetAttributeString(attribute_.GetId())) {
    ReleaseLock(false);
    return;
  }
  // A refused value is a failed write too: the cell must not show what was not stored.
  const bool ok = r.SetAttributeString(attribute_.GetId(), text, true) && r.UpdateWithRelation(false);
  if (!ok) {
    row_.ShowWriteError();
    // Rereading drops the refused value from the requirement. The cell's text_ has not been
    // touched yet, so it still shows the old text.
    r.Refresh();
  }
  ReleaseLock(false);
  if (!ok) return;
  text_ = typed.toStdString();
  loaded_ = true;
  // The key was built from the old text, and a sort would go on placing the row by it.
  sortKey_.reset();
  // Comes last, after the release and with the cell's own text already updated, so that views and
  // the change command do not run in the middle of the write.
  row_.NotifyWritten(args.control ? args.control->parent() : nullptr);
}

// Does nothing when no lock is held, so each way out of an edit may call it. If the release fails,
// lockHeld_ stays true and the destructor tries again; quiet keeps that last try from opening a
// message box.
void CListRequirementRecordItemText::ReleaseLock(bool quiet) {
  if (!lockHeld_) return;
  if (row_.Requirement().SetExclusiveLock(false)) {
    lockHeld_ = false;
  } else if (!quiet) {
    row_.ShowWriteError();
  }
}

// ---- Check cell --------------------------------------------------------------------------

CListRequirementRecordItemCheck::CListRequirementRecordItemCheck(CListRequirementRecord& row, int32_t attributeId)
    : row_(row), attributeId_(attributeId) {}

void CListRequirementRecordItemCheck::Load() const {
  // isChecked is const but has to load on first use, while setChecked changes the cell, hence the
  // cast.
  auto* self = const_cast<CListRequirementRecordItemCheck*>(this);
  self->setChecked(IsTrueText(row_.Requirement().GetAttributeString(attributeId_)));
  loaded_ = true;
}

bool CListRequirementRecordItemCheck::isChecked() const {
  if (!loaded_) Load();
  return CListRecordItemCheck::isChecked();
}

bool CListRequirementRecordItemCheck::onClick(const valdo::ui::ReportItemArgs& args) {
  if (!IsActive(args)) return false;
  // The click flips the current state, so the stored value must be in place first; otherwise an
  // unread cell would flip its default.
  if (!loaded_) Load();
  tessaly::_Requirement& r = row_.Requirement();
  // When the lock is refused nothing has been toggled yet, so the check stays as it was.
  if (!r.SetExclusiveLock(true)) return true;
  // Toggled before the write because the text written is taken from the new state; the failure
  // path below puts it back.
  toggle(args);
  const bool ok = r.SetAttributeString(attributeId_, CListRecordItemCheck::isChecked() ? "True" : "False", true) &&
                  r.UpdateWithRelation(false);
  r.SetExclusiveLock(false);
  if (ok) {
    // The row's colour and computed cells are dropped before the broadcast, so a view that redraws
    // because of it gets new values.
    row_.OnPropertyChanged();
    row_.NotifyWritten(args.control ? args.control->parent() : nullptr);
    return true;
  }
  row_.ShowWriteError();
  // The check shows what is stored, not the refused click.
  r.Refresh();
  // Must follow Refresh, or it would read back the value that was just refused.
  Load();
  if (args.control) args.control->updateRecord(args.record);
  return true;
}

// ---- Icon cell ---------------------------------------------------------------------------

CListRequirementRecordItemIcon::CListRequirementRecordItemIcon(CListRequirementRecord& row)
    : row_(row) {}

int CListRequirementRecordItemIcon::Icon() const {
  // Skips the fixed images at the front of the list: icon ID 2 gives image 8.
  if (!icon_) icon_ = row_.Requirement().get_RequirementCategoryIconID() + kFirstCategoryImage;
  return *icon_;
}

void CListRequirementRecordItemIcon::getItemMetrics(const valdo::ui::ReportItemArgs&,
                                                    valdo::ui::ReportItemMetrics& metrics) const {
  metrics.iconIndex = Icon();
}

int CListRequirementRecordItemIcon::CategoryPosition() const {
  const auto& map = row_.Services().data->m_mapCategoryIndex;
  auto it = map.find(row_.Requirement().get_RequirementCategoryName());
  // A category missing from the map counts as position 0 and so sorts level with one that really
  // is at 0.
  return it == map.end() ? 0 : it->second;
}

int CListRequirementRecordItemIcon::compare(const valdo::ui::ReportRecordItem& other) const {
  auto* o = dynamic_cast<const CListRequirementRecordItemIcon*>(&other);
  // A cell of another kind compares as equal.
  return o ? CategoryPosition() - o->CategoryPosition() : 0;
}

// ---- Computed cell -----------------------------------------------------------------------

CListRequirementRecordItemCalcValue::CListRequirementRecordItemCalcValue(CListRequirementRecord& row,
                                                                         const CAttributeItem& attribute)
    : row_(row), attribute_(attribute) {}

const std::string& CListRequirementRecordItemCalcValue::Text() const {
  if (!loaded_) {
    text_ = GetAttributeText(row_.Services(), row_.Requirement(), attribute_);
    loaded_ = true;
  }
  return text_;
}

QString CListRequirementRecordItemCalcValue::caption() const { return QString::fromStdString(Text()); }

int CListRequirementRecordItemCalcValue::compare(const valdo::ui::ReportRecordItem& other) const {
  auto* o = dynamic_cast<const CListRequirementRecordItemCalcValue*>(&other);
  if (!o) return 0;
  // Both keys are decimal, so 9 comes before 10, where plain text order would put "10" first.
  return CompareAttributeSortKeys(SortKey(), o->SortKey());
}

valdo::ui::ReportSortKey CListRequirementRecordItemCalcValue::sortKey() const {
  return {&SortKey(), &CompareKeysOf<CListRequirementRecordItemCalcValue>};
}

const AttributeSortKey& CListRequirementRecordItemCalcValue::SortKey() const {
  // The kind is fixed here, so unlike in the text cell a stored key stays good until Reload.
  if (!sortKey_)
    StoreKey(sortKey_,
             MakeAttributeSortKey(row_.Services().ValueSources(), attribute_.GetId(), Text(), sortkind::kDecimal));
  return *sortKey_;
}

// ---- Column ------------------------------------------------------------------------------

CListRequirementReportColumn::CListRequirementReportColumn(const ListServices& services, int itemIndex,
                                                           const CAttributeItem& attribute, bool autoSizing)
    : ReportColumn(itemIndex, QString::fromStdString(attribute.GetCaption()), attribute.GetWidth(autoSizing), true),
      services_(services),
      attributeId_(attribute.GetId()) {
  setInternalName(QString::number(attribute.GetId()));
  setHeaderIcon(-1);
  setSortable(true);
  setVisible(true);
  if (attribute.GetKind() == kKindFlag) {
    setAutoSize(false);
    const int narrow = SmallIconWidth() + 1;
    const int saved = attribute.GetWidth(false);
    // A flag column is never narrower than a small icon plus one pixel. With 16-pixel icons that
    // is 17: a saved 40 is kept, a saved 10 becomes 17, and with auto sizing the width is 17
    // whatever was saved.
    setWidth(!autoSizing && saved >= narrow ? saved : narrow);
  }
}

// The looked-up mode is stored, so later calls skip the search. An attribute the factory does not
// know gives 0, and that is stored too; SetSortMode(kSortUnknown) makes the next call look again.
int32_t CListRequirementReportColumn::GetSortMode() const {
  if (sortMode_ == kSortUnknown) {
    const CDorvaneData* data = services_.data;
    const CAttributeItem* item = data && data->m_pRequirementAttributeFactory
                                     ? data->m_pRequirementAttributeFactory->AllItems().GetAttrByID(attributeId_)
                                     : nullptr;
    sortMode_ = item ? item->GetSortMode() : 0;
  }
  return sortMode_;
}

}  // namespace dorvane
