// TemplateItem and TemplateItemList: the project's list templates (Tessaly.TemplateItem,
// Tessaly.TemplateItemList), each one tagged value "Template_<name>" of the information
// package's element.
#pragma once

#include <cstdint>
#include <string>

#include "attached/slotlist.h"
#include "modeltool/element.h"
#include "modeltool/package.h"
#include "tessaly/projectlists.h"

namespace tessaly {

class TemplateItem final : public com::DispatchObject<TemplateItem, _TemplateItem> {
 public:
  std::string get_Name() override { return name_; }
  void put_Name(const std::string& value) override { name_ = value; }
  std::string get_Note() override { return note_; }
  void put_Note(const std::string& value) override { note_ = value; }
  std::string get_Style() override { return style_; }
  void put_Style(const std::string& value) override { style_ = value; }
  int16_t get_Direction() override { return direction_; }
  void put_Direction(int16_t value) override { direction_ = value; }
  std::string get_Template() override { return template_; }
  void put_Template(const std::string& value) override { template_ = value; }
  int16_t get_UpdateItem() override { return updateItem_; }
  void put_UpdateItem(int16_t value) override { updateItem_ = value; }
  int16_t get_Delimiter() override { return delimiter_; }
  void put_Delimiter(int16_t value) override { delimiter_ = value; }
  bool Update() override;

  // Fills the template from the tagged value (none: a new, empty template). Raises for a
  // stored text that does not read as a template.
  void SetAttributes(com::ComPtr<valdo::modeltool::IElement> element,
                     com::ComPtr<valdo::modeltool::ITaggedValue> taggedValue);
  // The stored text: the seven fields joined by ","; when a field holds a comma, the fields with
  // "%" and "," escaped and an eighth field "%" marking it.
  std::string StoredText() const;

  static const com::DispatchTable<TemplateItem>& Table();

 private:
  com::ComPtr<valdo::modeltool::IElement> element_;
  std::string idText_;
  std::string name_;
  std::string note_;
  std::string style_;
  int16_t direction_ = 0;
  std::string template_;
  int16_t updateItem_ = 0;
  int16_t delimiter_ = 0;
};

class TemplateItemList final : public com::DispatchObject<TemplateItemList, _TemplateItemList> {
 public:
  com::ComPtr<_TemplateItem> GetAt(int32_t index) override { return slots_.GetAt(index); }
  int32_t Count() override;
  std::string GetLastError() override { return slots_.Last().Text(); }
  com::ComPtr<_TemplateItem> AddNew() override;
  bool Initialize(com::ComPtr<com::IDispatch> package) override;
  bool DeleteByName(const std::string& name) override;
  com::ComPtr<_TemplateItem> GetByName(const std::string& name) override;

  static const com::DispatchTable<TemplateItemList>& Table();

 private:
  com::ComPtr<valdo::modeltool::IElement> Element();

  com::ComPtr<valdo::modeltool::IPackage> package_;
  SlotList<TemplateItem> slots_{"TemplateItemList"};
};

}  // namespace tessaly
