/*
 * Holds the name, alias and note of one element in one language, each as the stored text beside a
 * pending change. Init ties the object to an element and loads the stored texts through GetDatas;
 * edits stay in the object until Update writes the changed ones to the tool. AddDifferences reads
 * the same modified flags to report old and new texts.
 */
#include "richtext/requirementtxdata.h"

#include "manager/globalvariables.h"
#include "manager/textfunctions.h"
#include "refdata/multilanguagesettings.h"
#include "refdata/projectreference.h"

namespace tessaly {

namespace tool = valdo::modeltool;

// Compares with the stored text, not with the pending one. With "A" stored, setting "B" makes a
// change and setting "A" again drops it, so nothing is left to write or report.
void RequirementTXData::Part::Set(const std::string& text) {
  if (text != stored) {
    pending = text;
    modified = true;
  } else if (modified) {
    Drop();
  }
}

// The result of the load is not looked at, so a failed load does not stop Init.
void RequirementTXData::Init(const com::ComPtr<tool::IElement>& element, const std::string& lang) {
  Element = element;
  LangCode = lang;
  GetDatas(0);
}

// Pending edits are dropped only after all the reads have succeeded, so a read that throws does
// not lose them. Without an element the stored texts become empty.
bool RequirementTXData::GetDatas(int16_t flag) {
  return Guard(Handler{"RequirementTXData::GetDatas", &LastError_}, false, [&] {
    if (Element) {
      Name_.stored = Element->GetTXName(LangCode, flag != 0);
      Alias_.stored = Element->GetTXAlias(LangCode, flag != 0);
      Note_.stored = Element->GetTXNote(LangCode, flag != 0);
    } else {
      Name_.stored.clear();
      Alias_.stored.clear();
      Note_.stored.clear();
    }
    Name_.Drop();
    Alias_.Drop();
    Note_.Drop();
    return true;
  });
}

// The newline is trimmed after the conversion, so one at the end of the converted text does not
// become part of the note.
void RequirementTXData::put_RTFEDTXNote(const std::string& rtf) {
  SetTXNoteText(GlobalFunctions::TrimTrailingNewline(Repository().GetFieldFromFormat("RTF", rtf)));
}

std::string RequirementTXData::get_RTFEDTXNote() { return Repository().GetFormatFromField("RTF", GetTXNoteText()); }

// Each Written() follows its own write, so a part whose write throws is not marked as written.
void RequirementTXData::UpdateElement(tool::IElement& element) {
  // A translation never written has its name written, even an empty one.
  if (Name_.stored.empty() || Name_.modified) {
    element.SetTXName(LangCode, Name_.pending);
    Name_.Written();
  }
  if (Alias_.modified) {
    element.SetTXAlias(LangCode, Alias_.pending);
    Alias_.Written();
  }
  if (Note_.modified) {
    element.SetTXNote(LangCode, Note_.pending);
    Note_.Written();
  }
}

// Writes to the element passed in, or to the object's own when elem holds no object. In that case
// elem is set to the element used; Deref makes this reach the caller's variable when it was passed
// by reference.
bool RequirementTXData::Update(com::Variant& elem) {
  com::ComPtr<tool::IElement> target = elem.Deref().IsObject() ? elem.Deref().ToDispatch().As<tool::IElement>()
                                                                : com::ComPtr<tool::IElement>();
  if (!target) {
    target = Element;
    elem.Deref() = com::Variant(target.As<com::IDispatch>());
  }
  if (!target) Raise(kErrObjectNotSet);
  UpdateElement(*target);
  return true;
}

// The three parts have consecutive numbers from the language's base: with a base of 100, name is
// 100, alias 101 and note 102. The early return means that missing translation settings raise an
// error only when there is a change to report.
void RequirementTXData::AddDifferences(const DifferenceSink& add) {
  if (!Name_.modified && !Alias_.modified && !Note_.modified) return;
  com::ComPtr<MultiLanguageSettings> settings = ProjectReference::TranslationSettings();
  if (!settings) Raise(kErrObjectNotSet);
  const int32_t base = settings->GetAttrNumBaseByLang(LangCode);
  if (Name_.modified) add(base, Name_.stored, Name_.pending);
  if (Alias_.modified) add(base + 1, Alias_.stored, Alias_.pending);
  if (Note_.modified) add(base + 2, Note_.stored, Note_.pending);
}

const com::DispatchTable<RequirementTXData>& RequirementTXData::Table() {
  using Id = RequirementTXDataDispId;
  using T = RequirementTXData;
  auto id = [](Id i) { return static_cast<com::DISPID>(i); };
  static const com::DispatchTable<RequirementTXData> table{
      com::Method("GetDatas", id(Id::GetDatas), &T::GetDatas),
      com::Property("LangCode", id(Id::LangCode), &T::get_LangCode),
      com::Property("TXName", id(Id::TXName), &T::get_TXName, &T::put_TXName),
      com::Property("bNameModified", id(Id::bNameModified), &T::get_bNameModified),
      com::Property("TXAlias", id(Id::TXAlias), &T::get_TXAlias, &T::put_TXAlias),
      com::Property("bAliasModified", id(Id::bAliasModified), &T::get_bAliasModified),
      com::Property("RTFEDTXNote", id(Id::RTFEDTXNote), &T::get_RTFEDTXNote, &T::put_RTFEDTXNote),
      com::Property("bNoteModified", id(Id::bNoteModified), &T::get_bNoteModified),
      // elem is optional and passed by reference: a caller that leaves it out gets nothing back.
      com::RawMethod<T>("Update", id(Id::Update),
                        [](T& self, std::span<com::Variant> args) {
                          if (args.size() > 1) throw com::Error(com::DISP_E_BADPARAMCOUNT, "Wrong number of arguments");
                          com::Variant none;
                          com::Variant& elem = args.empty() || args[0].Deref().IsMissing() ? none : args[0];
                          return com::Variant(self.Update(elem));
                        }),
      com::Method("GetLastError", id(Id::GetLastError), &T::GetLastError),
  };
  return table;
}

}  // namespace tessaly
