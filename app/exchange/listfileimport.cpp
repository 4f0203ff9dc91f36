/*
 * Turns the records of a CSV list file into new, changed or deleted requirements. Run calls
 * Prepare first, which settles the columns, the position of the key field and the ID maps, and
 * then hands each well-formed record to ImportRecord. There the delete mark is taken off, the key
 * is looked up, and WriteFields puts the ordinary fields into the requirement while it collects
 * the special ones in a Record. Category and ID are applied before the save; place, relations and
 * lock follow in AfterSave, which also runs when no save was needed.
 */
#include "exchange/listfileimport.h"

#include <QDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdlib>

#include "data/columns/attributeitem.h"
#include "data/columns/attributelist.h"
#include "data/columns/columnformats.h"
#include "data/columns/textfile.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "exchange/listfileformat.h"
#include "platform/rtf/document.h"
#include "platform/rtf/plaintext.h"
#include "platform/rtf/reader.h"
#include "platform/rtf/writer.h"
#include "platform/win/message_box.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/tempfiles.h"
#include "shell/tracelog.h"
#include "tessaly/elementlist.h"
#include "tessaly/idmapper.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"

namespace dorvane {

namespace com = valdo::com;
using namespace columns;

namespace {

// Attributes the import treats apart from the ordinary fields.
constexpr uint32_t kAttrId = 177;
constexpr uint32_t kAttrStatus = 180;
constexpr uint32_t kAttrLock = 220;
constexpr uint32_t kAttrGuid = 226;
constexpr uint32_t kAttrDetailRtf = 289;
constexpr uint32_t kAttrSourceIds = 334;
constexpr uint32_t kAttrParentId = 344;
constexpr uint32_t kAttrDestinationIds = 383;
constexpr uint32_t kAttrPackageName = 418;
constexpr uint32_t kAttrCategory = 652;

// Progress lines.
constexpr uint32_t kInvalidSyntax = 256;
constexpr uint32_t kNoStoredPackage = 428;
constexpr uint32_t kMakeItemsIn = 429;
constexpr uint32_t kProcessingLine = 430;
constexpr uint32_t kSkipHeader = 431;
constexpr uint32_t kColumnFailed = 432;
constexpr uint32_t kFailedToUpdate = 433;
constexpr uint32_t kParentNotSet = 452;
constexpr uint32_t kCreateFailed = 453;
constexpr uint32_t kCreatedAsNew = 454;
constexpr uint32_t kNoKeyColumn = 456;
constexpr uint32_t kIdListFailed = 457;
constexpr uint32_t kExportOnlyQuestion = 458;
constexpr uint32_t kNotMovedToPackage = 491;
constexpr uint32_t kFileNotFound = 506;
constexpr uint32_t kDeleteWithoutKey = 604;
constexpr uint32_t kDeleteTargetMissing = 605;
constexpr uint32_t kRelationFailed = 631;
constexpr uint32_t kImportAborted = 638;


bool Contains(const std::vector<uint32_t>& ids, uint32_t id) {
  for (uint32_t i : ids)
    if (i == id) return true;
  return false;
}

// The file's further lines for a quoted field that spans lines.
class FileLines : public listfile::LineSource {
 public:
  explicit FileLines(CTextFile& file) : file_(file) {}
  bool NextLine(std::string& line) override { return file_.ReadLine(line); }

 private:
  // The same file that Run reads, so a line taken here for a quoted field is gone from Run's loop
  // and is not read again as a record of its own.
  CTextFile& file_;
};

}  // namespace

// What one record carries from step to step. WriteFields fills the texts, ImportRecord uses
// categoryText and idText before the save, and AfterSave uses the others. An empty text asks for
// nothing, except that a new requirement gets its category even when it is empty.
struct CListFileImport::Record {
  com::ComPtr<tessaly::_Requirement> requirement;
  bool isNew = false;
  // An existing requirement is saved only when the record changes what is stored; a field that
  // was written but reads back as before leaves the object to be re-read.
  bool changed = false;
  bool written = false;
  std::string idText, categoryText, lockText, parentText, packageText, sourceText, destinationText;
};

// data, session and hooks are kept as references and must outlive this object; only the report
// function is taken over.
CListFileImport::CListFileImport(CDorvaneData& data, DorvaneSession& session, const ImportHooks& hooks,
                                 std::function<void(const std::string&)> report)
    : data_(data), session_(session), hooks_(hooks), report_(std::move(report)) {}

// Defined here because the header only declares CAttributeList, and the unique_ptr columns_ needs
// the complete type to delete it.
CListFileImport::~CListFileImport() = default;

void CListFileImport::Report(uint32_t stringId) { report_(ResourceString(stringId)); }

bool CListFileImport::Prepare(const std::vector<uint32_t>& columnIds, int key) {
  ids_ = columnIds;
  key_ = key;
  CCsvListCtrl lookup(data_, session_);
  columns_ = lookup.GetItemsByIds(ids_);
  hasCategoryColumn_ = Contains(ids_, kAttrCategory);

  // The first matching column wins: with the GUID key and the columns {177, 226, 226}, keyIndex_
  // becomes 1. If this check did not stop the run, keyIndex_ would stay -1 and ImportRecord would
  // use it as an index into the fields.
  if (key_ == kKeyGuid || key_ == kKeyIdText || key_ == kKeyIdValue) {
    const uint32_t keyId = key_ == kKeyGuid ? kAttrGuid : kAttrId;
    for (size_t i = 0; i < ids_.size() && keyIndex_ < 0; ++i)
      if (ids_[i] == keyId) keyIndex_ = static_cast<int>(i);
    if (keyIndex_ < 0) {
      Report(kNoKeyColumn);
      return false;
    }
  }

  std::string exportOnly;
  // Columns that are never imported do not stop the run by themselves. Their captions are joined
  // into one question, asked before the first record; after Yes, WriteFields passes over these
  // columns, and any other answer ends the run with nothing changed.
  for (CAttributeItem* item : columns_->Items()) {
    if (!item->TestFlags(kFlagNeverImported)) continue;
    if (!exportOnly.empty()) exportOnly += ",";
    exportOnly += item->GetCaption();
  }
  if (!exportOnly.empty() &&
      ShowMessageBox(FormatText(ResourceString(kExportOnlyQuestion).c_str(), exportOnly.c_str()),
                     valdo::win::MB_YESNO | valdo::win::MB_ICONQUESTION) != valdo::win::IDYES) {
    Report(kImportAborted);
    return false;
  }

  mapper_ = data_.GetIDMapper().As<tessaly::_IDMapper>();
  bool mapped = mapper_ != nullptr;
  if (mapped && key_ == kKeyGuid) mapped = mapper_->InitGUIDmap();
  // The ID map is needed not only for the two ID keys: parent, source and destination fields name
  // requirements by ID too. A GUID key with the columns {226, 344} therefore builds both maps,
  // with {226, 178} only the GUID map. The first step that fails skips the rest and ends the run.
  if (mapped && (key_ == kKeyIdText || key_ == kKeyIdValue || Contains(ids_, kAttrParentId) ||
                 Contains(ids_, kAttrSourceIds) || Contains(ids_, kAttrDestinationIds))) {
    mapped = mapper_->InitRequirementIDMap();
    if (mapped && listfile::IsFlagTrue(session_.Option("AddPackageID"))) mapped = mapper_->AddPackageIDPrefixed();
  }
  if (!mapped) {
    Report(kIdListFailed);
    return false;
  }
  // Read once for the whole run. When it is empty, no status locks a requirement in WriteFields.
  finishStatus_ = session_.Option("FinishStatus");
  return true;
}

bool CListFileImport::Run(const std::string& path, const std::vector<uint32_t>& columnIds, int key, char separator) {
  if (!Prepare(columnIds, key)) return false;

  CTextFile file;
  if (file.OpenRead(path) != 0) {
    Report(FormatText(ResourceString(kFileNotFound).c_str(), path.c_str()));
    return false;
  }
  // Without the hook the selection counts as 0, nothing selected. A package is required even if
  // the records would only change or delete, because a key that is not found leads to a new
  // requirement.
  const int32_t selected = hooks_.selectedTreeElement ? hooks_.selectedTreeElement() : 0;
  com::ComPtr<tessaly::_Package> package;
  if (selected != 0 && (selected & tessaly::kObjectTypeMask) == tessaly::TypePackage)
    package = data_.GetElementByTLAID(selected).As<tessaly::_Package>();
  if (!package) {
    Report(kNoStoredPackage);
    return false;
  }
  children_ = package->GetChildList();
  Report(FormatText(ResourceString(kMakeItemsIn).c_str(), package->get_Name().c_str()));

  FileLines more(file);
  std::string line;
  int lineNumber = 0;
  while (file.ReadLine(line)) {
    ++lineNumber;
    const std::string processing = FormatText(ResourceString(kProcessingLine).c_str(), lineNumber);
    Report(processing);
    TraceLogText(processing);
    if (lineNumber == 1) {
      Report(kSkipHeader);
      continue;
    }
    // line is given away here and filled again by the next ReadLine before anything looks at it.
    std::vector<std::string> fields = listfile::splitRecord(std::move(line), separator, more, lineNumber);
    // A record without fields matches no column layout, not even an empty one. A spreadsheet pads
    // every record to the header's width, and the header has the date and the user behind the
    // captions: empty fields behind the last column are that padding and are dropped.
    if (fields.empty() || fields.size() < ids_.size() ||
        std::any_of(fields.begin() + static_cast<std::ptrdiff_t>(ids_.size()), fields.end(),
                    [](const std::string& field) { return !field.empty(); })) {
      Report(FormatText(ResourceString(kInvalidSyntax).c_str(), lineNumber));
      continue;
    }
    // With three columns, a record of five fields whose last two are empty gets here and is cut to
    // three, while one of two fields, or one with text in the fourth, was refused above. From here
    // on, fields and ids_ share their index.
    fields.resize(ids_.size());
    ImportRecord(fields);
  }
  file.Close();
  // Called even if single records failed, but not when the run ended before the reading began.
  if (hooks_.importFinished) hooks_.importFinished();
  return true;
}

com::ComPtr<tessaly::_Requirement> CListFileImport::Find(const std::string& keyField) {
  // An empty key names no requirement, however many have none.
  if (keyField.empty()) return {};
  com::ComPtr<com::IDispatch> found;
  switch (key_) {
    case kKeyGuid: found = mapper_->GetElementByGUID(keyField); break;
    case kKeyIdText: found = mapper_->GetElementByRequirementID(keyField); break;
    // The number is compared, not its spelling: "0012" and "12" both look up 12.
    case kKeyIdValue: found = mapper_->GetElementByRequirementIDValue(std::atoi(keyField.c_str())); break;
    default: break;
  }
  return found ? found.As<tessaly::_Requirement>() : com::ComPtr<tessaly::_Requirement>();
}

// Takes one record through mark, lookup, creation, writing and saving. A failure is reported and
// ends this record only. fields is changed in place, because the mark has to come off before the
// first field serves as key or value.
void CListFileImport::ImportRecord(std::vector<std::string>& fields) {
  // The delete mark: one leading hyphen deletes, two import a value that begins with one.
  bool deletion = false;
  std::string& first = fields[0];
  if (!first.empty() && first[0] == '-') {
    // The field -"R7" still has its quotes here, since it does not begin with one; the hyphen and
    // then the outer quotes go, which leaves R7 to be deleted. --5 becomes -5 and counts as a
    // value. The second hyphen is looked for before the quotes are removed, so -"-x" deletes the
    // key -x.
    first.erase(0, 1);
    const bool doubled = !first.empty() && first[0] == '-';
    if (!first.empty() && first[0] == '"') first = first.size() >= 2 ? first.substr(1, first.size() - 2) : std::string();
    deletion = !doubled;
  }

  com::ComPtr<tessaly::_Requirement> found;
  if (key_ != kKeyNone) found = Find(fields[static_cast<size_t>(keyIndex_)]);

  // Each way through this block returns. A delete record whose key finds nothing would otherwise
  // go on below and create a requirement.
  if (deletion) {
    if (key_ == kKeyNone) {
      Report(kDeleteWithoutKey);
      TraceLogText("CCsvListCtrl::InputFile NG4");
    } else if (!found) {
      Report(kDeleteTargetMissing);
      TraceLogText("CCsvListCtrl::InputFile NG5");
    } else {
      DeleteRecord(found);
    }
    return;
  }

  Record record;
  record.requirement = found;
  if (key_ != kKeyNone && !found) {
    Report(kCreatedAsNew);
    TraceLogText("CCsvListCtrl::InputFile NG1");
  }
  if (!record.requirement) {
    com::ComPtr<com::IDispatch> made = children_ ? children_->AddNew(tessaly::TypeRequirement) : nullptr;
    record.requirement = made ? made.As<tessaly::_Requirement>() : com::ComPtr<tessaly::_Requirement>();
    if (!record.requirement) {
      Report(kCreateFailed);
      TraceLogText("CCsvListCtrl::InputFile NG2");
      return;
    }
    // Set before any field is written: it decides which columns WriteFields takes, and it makes
    // Discard delete the requirement instead of reading it again.
    record.isNew = true;
  }
  tessaly::_Requirement& requirement = *record.requirement;
  if (!WriteFields(record, fields)) {
    Discard(record);
    return;
  }
  // An update without a Category column keeps the category (and the IDs drawn by it).
  if ((record.isNew || hasCategoryColumn_) &&
      (record.isNew || record.categoryText != requirement.get_RequirementCategoryName())) {
    requirement.put_RequirementCategoryName(record.categoryText);
    record.changed = true;
  }
  // With an ID key the field has already served to find the requirement and is not written back to
  // an existing one. The ID comes after the category, so an ID given in the record is the last one
  // set.
  if ((record.isNew || key_ == kKeyGuid) && !record.idText.empty() &&
      (record.isNew || record.idText != requirement.GetAttributeString(static_cast<int32_t>(kAttrId)))) {
    requirement.put_RequirementID(record.idText);
    record.changed = true;
  }
  // Nothing to save, but the parent, package, relations and lock of the record may still differ,
  // so AfterSave runs all the same. The re-read drops texts that were put into the object without
  // changing what it stores.
  if (!record.isNew && !record.changed) {
    if (record.written) requirement.Refresh();
    AfterSave(record);
    return;
  }
  if (!requirement.UpdateWithRelation(false)) {
    // A reason that starts with "MSG:" is a key for a text of its own; for other reasons the
    // general failure line is shown. It is fetched before Discard works on the same object.
    const std::string reason = requirement.GetLastError();
    report_(reason.rfind("MSG:", 0) == 0 ? ResolveMessageKey(reason) : ResourceString(kFailedToUpdate));
    Discard(record);
    return;
  }
  AfterSave(record);
}

void CListFileImport::Discard(Record& record) {
  // AddNew has already made the requirement, so there is no earlier state to go back to. The
  // return keeps the re-read below away from a deleted object.
  if (record.isNew) {
    record.requirement->Delete(false);
    return;
  }
  // The fields written before the failure must not stay for the next save of the shared object.
  record.requirement->Refresh();
}

// The deletion itself is the hook's task, which gets the handle and not the object.
void CListFileImport::DeleteRecord(com::ComPtr<tessaly::_Requirement> found) {
  const int32_t handle = found->get_TLAID();
  found.Reset();
  if (hooks_.deleteElement) hooks_.deleteElement(handle);
}

bool CListFileImport::WriteFields(Record& record, const std::vector<std::string>& fields) {
  tessaly::_Requirement& requirement = *record.requirement;
  for (size_t i = 0; i < ids_.size(); ++i) {
    const uint32_t id = ids_[i];
    const std::string& field = fields[i];
    // A column without an attribute is passed over together with its field, so the fields behind
    // it keep their columns.
    CAttributeItem* item = columns_->HasAttr(static_cast<int32_t>(id)) ? columns_->GetAttrByID(static_cast<int32_t>(id)) : nullptr;
    if (!item || item->TestFlags(kFlagNeverImported)) continue;
    switch (id) {
      case kAttrId: record.idText = field; continue;
      case kAttrCategory: record.categoryText = field; continue;
      // A text that is already there stays, because a finishing status may have set "true" from an
      // earlier column. If Lock comes first, the status check at the end of the loop overwrites
      // it, so the finishing status wins in either column order.
      case kAttrLock:
        if (record.lockText.empty()) record.lockText = field;
        continue;
      case kAttrParentId: record.parentText = field; continue;
      case kAttrPackageName: record.packageText = field; continue;
      case kAttrSourceIds: record.sourceText = field; continue;
      case kAttrDestinationIds: record.destinationText = field; continue;
      // An existing requirement keeps its GUID. A new one takes the GUID of the file, so a record
      // whose GUID was not found creates a requirement with just that GUID.
      case kAttrGuid:
        if (!record.isNew) continue;
        break;
      default: break;
    }
    if (item->GetKind() == kKindPlaceholder) continue;
    if (item->TestFlags(kFlagImportNewOnly) && !record.isNew) continue;
    bool written = true;
    if (id == kAttrDetailRtf) {
      auto shown = [&] { return hooks_.detailRtf ? hooks_.detailRtf(requirement) : requirement.get_RTFDetail(); };
      // Both sides go through the same conversion before they are compared. Plain text in the file
      // and the stored document made from it are then equal, and the requirement is not saved for
      // a mere difference in form.
      if (record.isNew || DetailRtf(field) != DetailRtf(shown())) {
        written = WriteDetailRtf(requirement, field);
        record.changed = true;
      }
    } else if (record.isNew) {
      written = requirement.SetAttributeString(static_cast<int32_t>(id), field, true);
    } else if (const std::string stored = requirement.GetAttributeString(static_cast<int32_t>(id)); field != stored) {
      written = requirement.SetAttributeString(static_cast<int32_t>(id), field, true);
      record.written = true;
      if (requirement.GetAttributeString(static_cast<int32_t>(id)) != stored) record.changed = true;
    }
    // The first refused column ends the record; the columns behind it are not tried. Columns are
    // counted from 1 in the message, so index 0 is column 1.
    if (!written) {
      Report(FormatText(ResourceString(kColumnFailed).c_str(), static_cast<int>(i + 1)));
      return false;
    }
    if (id == kAttrStatus && !finishStatus_.empty() && field == finishStatus_) record.lockText = "true";
  }
  return true;
}

// What the rich-text control would save of the text: RTF read and written again, or the plain
// text as a document.
std::string CListFileImport::DetailRtf(const std::string& text) {
  return valdo::rtf::LooksLikeRtf(text) ? valdo::rtf::WriteRtf(valdo::rtf::ReadRtf(text))
                                        : valdo::rtf::WriteRtf(valdo::rtf::PlainTextToDocument(text));
}

bool CListFileImport::WriteDetailRtf(tessaly::_Requirement& requirement, const std::string& field) {
  const std::string rtf = DetailRtf(field);
  // An exclusive new name in the program's own folder; the folder goes at exit.
  QTemporaryFile file(QDir(QString::fromStdString(ProcessTempFolder())).filePath("detailXXXXXX.rtf"));
  // The file object ends with this function, and with auto-remove it would take the file along
  // while the requirement still holds its name.
  file.setAutoRemove(false);
  if (!file.open() || file.write(rtf.data(), static_cast<qint64>(rtf.size())) != static_cast<qint64>(rtf.size()) ||
      !file.flush())
    return false;
  const std::string path = file.fileName().toStdString();
  // Closed before the requirement gets the name, so that no open handle of this function stands in
  // the way of reading it.
  file.close();
  if (!requirement.SetLoadLinkedDocumentFilename(path)) return false;
  requirement.SetUseLinkedDocument(true);
  return true;
}

void CListFileImport::AfterSave(Record& record) {
  tessaly::_Requirement& requirement = *record.requirement;
  // Makes the requirement known to the ID map, so that later records of the same file can name it
  // as parent or relation.
  mapper_->AddNewItemID(requirement.get_TLAID());
  // Each step below acts only when it changes something: a requirement already where the
  // record puts it, with the relations and the lock it names, is not written again.
  int32_t parentHandle = 0;
  if (!record.parentText.empty()) {
    com::ComPtr<com::IDispatch> parent = mapper_->GetElementByRequirementID(record.parentText);
    auto parentRequirement = parent ? parent.As<tessaly::_Requirement>() : com::ComPtr<tessaly::_Requirement>();
    parentHandle = parentRequirement ? parentRequirement->get_TLAID() : 0;
  }
  // Already under the named parent, the requirement is not moved to the package, which would only
  // take it out of its place. Otherwise a record with both fields moves it to the package first
  // and then under the parent, where it stays.
  const bool underParent = parentHandle != 0 && requirement.get_ParentTLAID() == parentHandle;
  if (!record.packageText.empty()) {
    const int32_t target = data_.GetPackageTLAIDByName(record.packageText);
    if (target != 0 && !underParent && requirement.get_ParentTLAID() != target && !requirement.Move(target))
      Report(kNotMovedToPackage);
  }
  if (!record.parentText.empty()) {
    if (parentHandle == 0 || (requirement.get_ParentTLAID() != parentHandle && !requirement.Move(parentHandle)))
      Report(kParentNotSet);
  }
  // Handed over before the relation fields are set, since these name requirements by ID.
  requirement.SetIDMapper(com::ComPtr<com::IDispatch>(mapper_.Get()));
  auto relate = [&](uint32_t id, const std::string& text) {
    if (text.empty() || (!record.isNew && text == requirement.GetAttributeString(static_cast<int32_t>(id)))) return;
    if (!requirement.SetAttributeString(static_cast<int32_t>(id), text, true)) Report(kRelationFailed);
  };
  relate(kAttrSourceIds, record.sourceText);
  relate(kAttrDestinationIds, record.destinationText);
  // The lock comes last, after moves and relations. The save in ImportRecord is already past, so a
  // lock that reads back differently needs a save of its own.
  if (!record.lockText.empty()) {
    const std::string stored = requirement.GetAttributeString(static_cast<int32_t>(kAttrLock));
    requirement.SetAttributeString(static_cast<int32_t>(kAttrLock), record.lockText, true);
    if (record.isNew || requirement.GetAttributeString(static_cast<int32_t>(kAttrLock)) != stored)
      requirement.UpdateWithRelation(false);
  }
}

}  // namespace dorvane
