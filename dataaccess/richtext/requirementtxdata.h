// RequirementTXData: the translated name, alias and note of one requirement in one language
// (Tessaly.RequirementTXData).
#pragma once

#include <functional>
#include <string>

#include "manager/errorhandler.h"
#include "modeltool/element.h"
#include "tessaly/requirementtxdata.h"

namespace tessaly {

class RequirementTXData final : public com::DispatchObject<RequirementTXData, _RequirementTXData> {
 public:
  bool GetDatas(int16_t flag) override;
  std::string get_LangCode() override { return LangCode; }
  void put_TXName(const std::string& value) override { Name_.Set(value); }
  std::string get_TXName() override { return Name_.Effective(); }
  bool get_bNameModified() override { return Name_.modified; }
  void put_TXAlias(const std::string& value) override { Alias_.Set(value); }
  std::string get_TXAlias() override { return Alias_.Effective(); }
  bool get_bAliasModified() override { return Alias_.modified; }
  void put_RTFEDTXNote(const std::string& rtf) override;
  std::string get_RTFEDTXNote() override;
  bool get_bNoteModified() override { return Note_.modified; }
  bool Update(com::Variant& elem) override;
  std::string GetLastError() override { return LastError_.Text(); }

  // Internal to the library.
  void Init(const com::ComPtr<valdo::modeltool::IElement>& element, const std::string& lang);
  void SetTXNoteText(const std::string& note) { Note_.Set(note); }
  std::string GetTXNoteText() const { return Note_.Effective(); }
  // Writes the marked parts into the element; a failing call of the tool raises.
  void UpdateElement(valdo::modeltool::IElement& element);
  // Hands each marked change to add as (attribute number, stored text, pending text), name,
  // alias and note in this order; the number is the language's base number + 0, 1 or 2.
  using DifferenceSink = std::function<void(int32_t number, const std::string& before, const std::string& after)>;
  void AddDifferences(const DifferenceSink& add);

  static const com::DispatchTable<RequirementTXData>& Table();

 private:
  // One translated text: as last read or written, and a change not written yet.
  struct Part {
    std::string stored, pending;
    bool modified = false;
    const std::string& Effective() const { return modified ? pending : stored; }
    void Set(const std::string& text);
    void Drop() {
      pending.clear();
      modified = false;
    }
    void Written() {
      stored = pending;
      modified = false;
    }
  };

  LastError LastError_;
  com::ComPtr<valdo::modeltool::IElement> Element;
  std::string LangCode;
  Part Name_, Alias_, Note_;
};

}  // namespace tessaly
