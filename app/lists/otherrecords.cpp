/*
 * Turns data objects into list rows by mapping each column's attribute id to a getter on the
 * object the row holds. A constructor stores its objects, looks up the requirement where a handle
 * names one, and calls CreateItems last, which adds the cells. A text cell asks the row's
 * GetItemText only when its caption is first wanted. The two requirement columns of the
 * attached-item rows go through RequirementText, which reuses the formatting of the requirement
 * rows.
 */
#include "lists/otherrecords.h"

#include <QDateTime>
#include <QLocale>

#include "data/columns/attributeitem.h"
#include "data/columns/attributelist.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/columns/columnformats.h"
#include "data/dorvanedata.h"
#include "lists/listrequirementrecord.h"
#include "lists/listservices.h"
#include "platform/com/variant.h"
#include "resources/stringtable.h"
#include "shell/tracelog.h"
#include "tessaly/attached.h"
#include "tessaly/item.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "tessaly/requirementlog.h"
#include "tessaly/types.h"
#include "ui/report/reportrecorditems.h"

namespace dorvane {

namespace com = valdo::com;

namespace {

constexpr int32_t kColumnId = 173;
constexpr int32_t kColumnSummary = 174;
constexpr int32_t kColumnRevision = 374;
constexpr int32_t kColumnUpdated = 375;
constexpr const char* kRelationArrow = "<-";

// A read-only text cell whose text the row gives when first shown; sorts as text.
class RowTextItem : public valdo::ui::ReportRecordItem {
 public:
  // Only references are kept, so the row and the column's attribute must outlive the cell.
  RowTextItem(const CListDorvaneRecord& row, const CAttributeItem& attribute) : row_(row), attribute_(attribute) {
    setEditable(false);
  }
  QString caption() const override {
    // A separate flag marks the text as read, because an empty text is a valid result and would
    // otherwise be fetched again each time. It is never reset, so later changes to the data do not
    // show in this cell.
    if (!loaded_) {
      text_ = QString::fromStdString(row_.GetItemText(attribute_));
      loaded_ = true;
    }
    return text_;
  }
  bool onRequestEdit(const valdo::ui::ReportItemArgs&) override { return false; }

 private:
  const CListDorvaneRecord& row_;
  const CAttributeItem& attribute_;
  mutable QString text_;
  mutable bool loaded_ = false;
};

void AddTextCells(CListDorvaneRecord& row, CAttributeList* columns) {
  // A null column set leaves the row without cells.
  if (!columns) return;
  for (CAttributeItem* attribute : columns->Items()) row.add<RowTextItem>(row, *attribute);
}

// A requirement's text of one attribute as its requirement row shows it.
std::string RequirementAttributeText(const ListServices& services, tessaly::_Requirement* requirement, int32_t id) {
  if (!requirement) return {};
  const CDorvaneData* data = services.data;
  // The definition is taken from the full set of requirement attributes, not from the columns of
  // this list; data and its factory may be null.
  const CAttributeItem* item = data && data->m_pRequirementAttributeFactory
                                   ? data->m_pRequirementAttributeFactory->AllItems().GetAttrByID(id)
                                   : nullptr;
  // GetAttributeText needs the definition; without one the requirement's own string for the id is
  // shown.
  return item ? GetAttributeText(services, *requirement, *item) : requirement->GetAttributeString(id);
}

}  // namespace

// OLE dates count days from 30 December 1899, with the time of day as the fraction: 2.5 is noon on
// 1 January 1900.
std::string ListDateText(double oleDate) { return DateText(oleDate); }

// ---- Item rows ---------------------------------------------------------------------------

void CListItemRecord::CreateItems() {
  CListDorvaneRecord::CreateItems();
  AddTextCells(*this, m_pAttributeList);
}

int32_t CListItemRecord::GetRequirementId() const { return requirement_ ? requirement_->get_TLAID() : 0; }

void CListItemRecord::ResolveRequirement(int32_t handle) {
  // A zero handle skips the lookup; any other needs services_.data, which must be set before the
  // row is built.
  requirement_ = handle ? services_.data->GetElementByTLAID(handle).As<tessaly::_Requirement>() : nullptr;
}

std::string CListItemRecord::RequirementText(int32_t attributeId) const {
  return RequirementAttributeText(services_, requirement_.Get(), attributeId);
}

CListCommentRecord::CListCommentRecord(const ListServices& s, Ptr<tessaly::_CommentItem> item, CAttributeList* columns)
    : CListItemRecord(s, columns), item_(std::move(item)) {
  // The parameter was moved from in the initializer list, so from here on only item_ may be used;
  // it must not be null.
  ResolveRequirement(item_->get_RequirementTlaid());
  CreateItems();
}

std::string CListCommentRecord::GetItemText(const CAttributeItem& a) const {
  switch (a.GetId()) {
    case 169: return std::to_string(item_->get_StatusFlag());
    case 170: return ListDateText(item_->get_RegisteredDate());
    case 171: return item_->get_User();
    case 172: return item_->get_Detail();
    case kColumnId: return RequirementText(177);
    case kColumnSummary: return RequirementText(178);
    // An id without a case gives a blank cell and no error, so a column added to the set needs a
    // case too.
    default: return {};
  }
}

int32_t CListCommentRecord::GetElementId() const { return item_->get_TLAID(); }

CListFileRecord::CListFileRecord(const ListServices& s, Ptr<tessaly::_FileItem> item, CAttributeList* columns)
    : CListItemRecord(s, columns), item_(std::move(item)) {
  ResolveRequirement(item_->get_RequirementTlaid());
  CreateItems();
}

std::string CListFileRecord::GetItemText(const CAttributeItem& a) const {
  switch (a.GetId()) {
    case 229: return item_->get_FileID();
    case 230: return item_->get_Name();
    case 231: return item_->get_Address();
    case 232: return item_->get_Note();
    case kColumnId: return RequirementText(177);
    case kColumnSummary: return RequirementText(178);
    default: return {};
  }
}

int32_t CListFileRecord::GetElementId() const { return item_->get_TLAID(); }

void CListFileRecord::getItemMetrics(const valdo::ui::ReportItemArgs&, valdo::ui::ReportItemMetrics& metrics) const {
  // IsNew is asked once per row and the answer kept, as this method can run many times. -1 means
  // not asked yet; it has to be replaced before the next line, where it would count as true and
  // give red.
  if (isNew_ < 0) isNew_ = item_->IsNew() ? 1 : 0;
  metrics.foreground = isNew_ ? QColor(255, 0, 0) : QColor(0, 0, 0);
}

CListMemberRecord::CListMemberRecord(const ListServices& s, Ptr<tessaly::_MemberItem> item, CAttributeList* columns)
    : CListItemRecord(s, columns), item_(std::move(item)) {
  ResolveRequirement(item_->get_RequirementTlaid());
  CreateItems();
}

std::string CListMemberRecord::GetItemText(const CAttributeItem& a) const {
  switch (a.GetId()) {
    case 191: return item_->get_Role();
    case 198: return item_->get_Name();
    case kColumnId: return RequirementText(177);
    case kColumnSummary: return RequirementText(178);
    default: return {};
  }
}

int32_t CListMemberRecord::GetElementId() const { return item_->get_TLAID(); }

CListTestItemRecord::CListTestItemRecord(const ListServices& s, Ptr<tessaly::_TestItem> item, CAttributeList* columns)
    : CListItemRecord(s, columns), item_(std::move(item)) {
  ResolveRequirement(item_->get_RequirementTlaid());
  CreateItems();
}

std::string CListTestItemRecord::GetItemText(const CAttributeItem& a) const {
  switch (a.GetId()) {
    case 534: return item_->get_Name();
    case 554: {
      // Classes 1 to 5 are the strings 539 to 543.
      const int32_t c = item_->get_Class();
      // Class 3 gives 538 + 3 = 541. The range test keeps 0, 6 or a negative class from picking an
      // unrelated string; those give a blank cell.
      return c >= 1 && c <= 5 ? ResourceString(538 + static_cast<uint32_t>(c)) : std::string();
    }
    case 218: return item_->get_TestType();
    case 180: return item_->get_Status();
    case 555: return ListDateText(item_->get_DateRun());
    case 556: return item_->get_RunBy();
    case 557: return item_->get_CheckedBy();
    case 535: return item_->get_Note();
    case 536: return item_->get_TestInput();
    case 537: return item_->get_AcceptanceCriteria();
    case 538: return item_->get_TestResults();
    case kColumnId: return RequirementText(177);
    case kColumnSummary: return RequirementText(178);
    default: return {};
  }
}

int32_t CListTestItemRecord::GetElementId() const { return item_->get_TLAID(); }

CListRequirementLogRecord::CListRequirementLogRecord(const ListServices& s, Ptr<tessaly::_Requirement> requirement,
                                                     Ptr<tessaly::_RequirementLog> log, CAttributeList* columns)
    : CListItemRecord(s, columns), log_(std::move(log)) {
  // requirement_ belongs to the base class, so it cannot be set in the initializer list; the
  // caller passes the object, not a handle.
  requirement_ = std::move(requirement);
  // Has to follow log_, which the override reads at once. A call from a base constructor would not
  // reach this override.
  CreateItems();
}

void CListRequirementLogRecord::CreateItems() {
  // Skips CListItemRecord's version, which would add a text cell for every column on top of the
  // ones made below.
  CListDorvaneRecord::CreateItems();
  if (!m_pAttributeList) return;
  for (CAttributeItem* attribute : m_pAttributeList->Items()) {
    valdo::ui::ReportRecordItem* cell;
    // Text cells sort as text, which puts revision 10 before 9, so these two columns get cells
    // that hold the value itself. Their values are read now, not when first shown.
    if (attribute->GetId() == kColumnRevision)
      cell = add<valdo::ui::ReportRecordItemNumber>(log_->get_Revision(), QStringLiteral("%g"));
    else if (attribute->GetId() == kColumnUpdated)
      cell = add<valdo::ui::ReportRecordItemDateTime>(DateTimeFromOle(log_->get_ModifiedDate()), QString());
    else
      cell = add<RowTextItem>(*this, *attribute);
    // Needed for the number and date cells; RowTextItem already does this in its constructor.
    cell->setEditable(false);
  }
}

std::string CListRequirementLogRecord::GetItemText(const CAttributeItem& a) const {
  // Revision has no case, so asking for its text gives an empty string; its number cell got the
  // value in CreateItems. The Updated cell does not come through here either.
  switch (a.GetId()) {
    case kColumnUpdated: return ListDateText(log_->get_ModifiedDate());
    case 376: return log_->get_ModifiedUser();
    case kColumnId: return RequirementText(177);
    case kColumnSummary: return RequirementText(178);
    default: return {};
  }
}

int32_t CListRequirementLogRecord::GetElementId() const { return tessaly::TypeUpdateLog; }

CListUMLItemRecord::CListUMLItemRecord(const ListServices& s, Ptr<tessaly::_Reference> reference, CAttributeList* columns)
    : CListItemRecord(s, columns), reference_(std::move(reference)) {
  const int32_t element = reference_->get_ReferenceItemTLAID();
  // A zero handle means no element and skips the lookup; CreateItems then logs it and adds no
  // cells.
  item_ = element ? s.data->GetElementByTLAID(element).As<tessaly::_Item>() : nullptr;
  ResolveRequirement(reference_->get_RequirementTlaid());
  // Both lookups must be done by now, because the override tests item_ and requirement_ to decide
  // whether to add cells.
  CreateItems();
}

void CListUMLItemRecord::CreateItems() {
  CListDorvaneRecord::CreateItems();
  // The constructor still completes in both failure cases, so users of the row must cope with one
  // that has no cells. When both objects are missing, only the element is logged.
  if (!item_) {
    TraceLog("CListUMLItemRecord::CListUMLItemRecord ERROR ReferenceItemTLAID");
    return;
  }
  if (!requirement_) {
    TraceLog("CListUMLItemRecord::CListUMLItemRecord ERROR RequirementTlaid");
    return;
  }
  AddTextCells(*this, m_pAttributeList);
}

std::string CListUMLItemRecord::GetItemText(const CAttributeItem& a) const {
  // These columns need only the reference or the requirement, so they are answered before item_ is
  // tested.
  switch (a.GetId()) {
    case kColumnId: return RequirementText(177);
    case kColumnSummary: return RequirementText(178);
    case 279: return kRelationArrow;
    case 482: return reference_->get_Comment();
    case 699: return reference_->get_Stereotype();
    default: break;
  }
  if (!item_) return {};
  switch (a.GetId()) {
    case 480: return item_->get_Name();
    case 616: return item_->get_Alias();
    case 481: return item_->get_ElementType();
    case 698: return item_->get_Stereotype();
    case 693: return item_->get_Phase();
    case 695: return item_->get_Version();
    case 696: return item_->get_Author();
    case 697: return item_->get_Notes();
    default: return {};
  }
}

// The handle of the reference, not of the model element it points to; GetItem gives the element.
int32_t CListUMLItemRecord::GetElementId() const { return reference_->get_TLAID(); }

// ---- Package and relation rows -----------------------------------------------------------

CListPackageRecord::CListPackageRecord(const ListServices& s, Ptr<tessaly::_Package> package, CAttributeList* columns)
    : CListDorvaneRecord(s, columns), package_(std::move(package)) {
  CreateItems();
}

void CListPackageRecord::CreateItems() {
  CListDorvaneRecord::CreateItems();
  AddTextCells(*this, m_pAttributeList);
}

std::string CListPackageRecord::GetItemText(const CAttributeItem& a) const {
  switch (a.GetId()) {
    case 177: return package_->get_ID();
    case 178: return package_->get_Note();
    case 190: return package_->get_Name();
    case 495: return package_->GetHierarchyNumber();
    default: return {};
  }
}

int32_t CListPackageRecord::GetElementId() const { return package_->get_TLAID(); }

void CListPackageRecord::OpenProperties(QObject*) {
  // Cells already shown keep their old text after the dialog closes, since RowTextItem reads its
  // text once; new text needs a new row.
  if (services_.openPackageProperties) services_.openPackageProperties(GetElementId());
}

CListRelationRecord::CListRelationRecord(const ListServices& s, Ptr<tessaly::_Requirement> listed,
                                         Ptr<tessaly::_Requirement> related, CAttributeList* columns)
    : CListDorvaneRecord(s, columns), listed_(std::move(listed)), related_(std::move(related)) {
  CreateItems();
}

void CListRelationRecord::CreateItems() {
  CListDorvaneRecord::CreateItems();
  AddTextCells(*this, m_pAttributeList);
}

std::string CListRelationRecord::GetItemText(const CAttributeItem& a) const {
  const int32_t id = a.GetId();
  if (id == 279) return kRelationArrow;
  if (id == 177 || id == 178 || id == 185) return RequirementAttributeText(services_, listed_.Get(), id);
  // The plain ids above describe the listed requirement; the same ids with the kOtherEndOffset bit
  // describe the related one. 177 with the bit set is stripped back to 177 and read from related_.
  // This works only while 177, 178 and 185 do not contain that bit themselves.
  if (id & columns::kOtherEndOffset) {
    const int32_t own = id & ~columns::kOtherEndOffset;
    if (own == 177 || own == 178 || own == 185) return RequirementAttributeText(services_, related_.Get(), own);
  }
  return {};
}

bool CListRelationRecord::IsRelationOf(int32_t a, int32_t b) const {
  // Both requirements must be set. A row for handles 5 and 9 answers true for (5, 9) and (9, 5),
  // and false for (5, 5).
  const int32_t x = listed_->get_TLAID(), y = related_->get_TLAID();
  return (x == a && y == b) || (x == b && y == a);
}

}  // namespace dorvane
