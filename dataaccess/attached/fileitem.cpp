/*
 * Links files to a requirement by way of the "Files" collection of its model element. Initialize
 * or AddNew hands a tool entry to an item, which copies the entry's values; the setters change
 * those copies and Update writes them back. The display name, file ID and registration time have
 * no members of their own in the entry, so they travel in the head line of its notes. An item's
 * handle is keyed by element ID and address, and must be keyed anew when the address changes.
 * Initialize has to run before AddNew and DeleteByName, as both use the element ID it stores.
 */
#include "attached/fileitem.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <vector>

#include "attached/fileheadline.h"
#include "attached/itemkeys.h"
#include "attached/keyedfill.h"
#include "attached/toolobjects.h"
#include "idmap/idfuctory.h"
#include "manager/savebatch.h"
#include "manager/globalvariables.h"
#include "requirement/datetext.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// The element's file entries and an entry's members, as the tool names them; the head of
// entries that are references to model items.
constexpr std::string_view kFiles = "Files";
constexpr std::string_view kName = "Name";
constexpr std::string_view kNotes = "Notes";
constexpr std::string_view kSize = "Size";
constexpr std::string_view kFileDate = "FileDate";
constexpr std::string_view kUriHead = "UML:";

com::ComPtr<tool::ICollection> FilesOf(int32_t elementId) {
  return ToolObject::Collection(ToolObject::Element(elementId).Get(), kFiles);
}

// The file's last change as a local OLE date; raises "File not found" when it cannot be read.
double ModifiedTime(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) Raise(kErrFileNotFound);
  std::time_t t = info.st_mtime;
  std::tm local{};
  localtime_r(&t, &local);
  // tm_year counts from 1900 and tm_mon from 0, so March 2024 arrives as 124 and 2 and is passed
  // on as 2024 and 3.
  return valdo::com::OleDateFromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                      local.tm_min, local.tm_sec);
}

}  // namespace

// The order matters: the notes must be read before their head line is parsed, and the address
// before the handle is made from it.
void FileItem::SetAttributes(com::ComPtr<com::IDispatch> entry, int32_t requirementElementId) {
  const Handler step{"FileItem::SetAttributes"};
  entry_ = entry;
  com::IDispatch* e = entry.Get();
  GuardStep(step, [&] { address_ = ToolObject::Text(e, kName); });
  GuardStep(step, [&] { note_ = ToolObject::Text(e, kNotes); });
  GuardStep(step, [&] { fileDate_ = ToolObject::Date(e, kFileDate); });
  // The tool holds the size as text; atoi reads "2048" as 2048 and text without a leading number
  // as 0.
  GuardStep(step, [&] { size_ = std::atoi(ToolObject::Text(e, kSize).c_str()); });
  FileHeadLine::Parts parts;
  // Notes "[Plan][F7][2024/Mar/05 10:20:30]", CR LF, "See part 2" give the name Plan, the file ID
  // F7 and the note "See part 2". Without a head line the whole notes stay as the note and the
  // other three fields keep their values.
  if (FileHeadLine::Parse(note_, parts)) {
    name_ = parts.name;
    fileID_ = parts.fileID;
    registered_ = parts.registered;
    note_ = parts.note;
  }
  GuardStep(step, [&] {
    // Element 42 with address "/docs/a.txt" gives the key "42##/docs/a.txt", the same one
    // Initialize builds for this entry; the two must stay alike.
    requirementTlaid_ = ItemKeys::Requirement(requirementElementId);
    tlaid_ = IDFuctory::NewTLAID(TypeFile, ItemKeys::OfEntry(requirementElementId, address_));
  });
}

bool FileItem::Update() {
  return Guard(
      Handler{"FileItem::Update", &last_}, false,
      InOneWrite([&] {
        if (!entry_) Raise(kErrObjectNotSet);
        com::IDispatch* e = entry_.Get();
        // Stamped before the head line is formatted, so the stored notes carry the time of this
        // save, which IsNew later compares with.
        registered_ = NowOleDate();
        ToolObject::Put(e, kName, com::Variant(address_));
        ToolObject::Put(e, kNotes, com::Variant(FileHeadLine::Format({name_, fileID_, registered_, note_})));
        std::error_code error;
        // The error_code form does not throw, so an address that is no readable file still saves
        // and the entry keeps its former size.
        const auto bytes = std::filesystem::file_size(address_, error);
        if (!error) ToolObject::Put(e, kSize, com::Variant(std::to_string(bytes)));
        // ModifiedTime raises when the address cannot be read as a file, hence a guarded step
        // apart from the rest of the save.
        GuardStep(Handler{"FileItem::Update"}, [&] {
          ToolObject::Put(e, kFileDate, com::Variant(valdo::com::FormatOleDate(ModifiedTime(address_))));
        });
        ToolObject::Save(e);
        const std::string key = ItemKeys::OfEntry(ItemKeys::NumberOf(requirementTlaid_), address_);
        // An existing handle is kept and only its key moves, say from "42##FileItem3" to
        // "42##/docs/a.txt", so whoever holds the handle still means this item.
        if (tlaid_ == 0) {
          tlaid_ = IDFuctory::NewTLAID(TypeFile, key);
        } else {
          IDFuctory::SetTLID(tlaid_, key);
        }
        DataFactory::RegisterObject(AsDispatch());
        last_.Clear();
        return true;
      }),
      ToolObject::DuplicateAs(last_, "MSG:562"));
}

// Tells whether the target changed after the link was last registered; an equal time counts as
// unchanged. "UML:4:17" splits into "UML", "4", "17" and asks element 17, "UML:8:5" asks diagram
// 5, and an address with another first piece is taken as a file path. Other UML forms leave the
// change time at 0.
bool FileItem::IsNew() {
  return Guard(Handler{"FileItem::IsNew", &last_}, false, [&] {
    std::vector<std::string> parts = ItemKeys::Pieces(address_, ":");
    double changed = 0;
    if (parts[0] != "UML") {
      changed = ModifiedTime(address_);
    } else if (parts.size() > 2 && parts[1] == "4") {
      changed = ToolObject::Element(std::atoi(parts[2].c_str()))->get_Modified().ToDate();
    } else if (parts.size() > 2 && parts[1] == "8") {
      changed = Repository().GetDiagramByID(std::atoi(parts[2].c_str()))->get_Modified().ToDate();
    }
    return changed > registered_;
  });
}

const com::DispatchTable<FileItem>& FileItem::Table() {
  using F = FileItem;
  // Members given no setter here can only be read through dispatch. Clients may hold on to the
  // numbers, so a new member needs an unused one.
  static const com::DispatchTable<FileItem> table{
      com::Property("Address", 1, &F::get_Address, &F::put_Address),
      com::Property("Name", 2, &F::get_Name, &F::put_Name),
      com::Property("FileID", 3, &F::get_FileID, &F::put_FileID),
      com::Property("Note", 4, &F::get_Note, &F::put_Note),
      com::Property("Size", 5, &F::get_Size, &F::put_Size),
      com::Property("FileDate", 6, &F::get_FileDate),
      com::Property("RequirementTlaid", 7, &F::get_RequirementTlaid),
      com::Property("TLAID", 8, &F::get_TLAID),
      com::Method("Update", 9, &F::Update),
      com::Method("GetLastError", 10, &F::GetLastError),
      com::Method("IsNew", 11, &F::IsNew),
  };
  return table;
}

bool FileItemList::Initialize(int32_t elementID) {
  const std::string where = slots_.Where("Initialize");
  return Guard(slots_.On(where), false, [&] {
    elementId_ = elementID;
    com::ComPtr<tool::ICollection> files = FilesOf(elementID);
    files->Refresh();
    FillByHandles(slots_, *files, elementID, TypeFile, [&](com::IDispatch* entry) -> std::optional<std::string> {
      const std::string name = ToolObject::Text(entry, kName);
      // Entries headed "UML:" get no key and therefore no slot, so slot positions can differ from
      // positions in the tool's collection.
      if (name.compare(0, kUriHead.size(), kUriHead) == 0) return std::nullopt;
      return ItemKeys::OfEntry(elementID, name);
    });
    slots_.Last().Clear();
    return true;
  });
}

com::ComPtr<_FileItem> FileItemList::AddNew() {
  const std::string where = slots_.Where("AddNew");
  return Guard(slots_.On(where), com::ComPtr<_FileItem>(), [&] {
    com::ComPtr<FileItem> item =
        AppendNewEntry(slots_, *FilesOf(elementId_), elementId_, "FileItem" + std::to_string(slots_.Size() + 1), "File");
    slots_.Last().Clear();
    return com::ComPtr<_FileItem>(item);
  });
}

// The name is the link's address, compared exactly, not its display name. Only the first matching
// entry goes; when none matches, the slots stay untouched and the answer is false.
bool FileItemList::DeleteByName(const std::string& name) {
  const std::string where = slots_.Where("DeleteByName");
  return Guard(slots_.On(where), false, [&] {
    com::ComPtr<tool::ICollection> files = FilesOf(elementId_);
    files->Refresh();
    bool deleted = false;
    for (int32_t i = 0; i < files->get_Count() && !deleted; ++i) {
      if (ToolObject::Text(ToolObject::EntryAt(*files, i).Get(), kName) == name) {
        files->DeleteAt(i, true);
        deleted = true;
      }
    }
    if (deleted) {
      int32_t at = slots_.Find([&](FileItem& f) { return f.get_Address() == name; });
      if (at >= 0) {
        // The handle is read from the slot's item, so it must be removed before the slot is
        // emptied.
        IDFuctory::RemoveTLAID(slots_.At(at)->get_TLAID());
        slots_.Empty(at);
      }
    }
    slots_.Last().Clear();
    return deleted;
  });
}

const com::DispatchTable<FileItemList>& FileItemList::Table() {
  using L = FileItemList;
  static const com::DispatchTable<FileItemList> table{
      com::Method("GetAt", 1, &L::GetAt),
      com::Method("Count", 2, &L::Count),
      com::Method("GetLastError", 3, &L::GetLastError),
      com::Method("AddNew", 4, &L::AddNew),
      com::Method("Initialize", 5, &L::Initialize),
      com::Method("DeleteByName", 6, &L::DeleteByName),
  };
  return table;
}

}  // namespace tessaly
