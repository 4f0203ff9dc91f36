// CListDorvaneRecord: the base of every row of a list page, over the report kit's record.
//
// A row answers its element handles, the text of a column, its context menu and its opening;
// the concrete rows (requirement row, the rows of the other list kinds) make one cell per
// column of their list's column set and compute a cell's text when it is first asked for.
// Each row hands the search dialogs the objects it holds (CSearchRecord). The
// report control owns a row once it is added. User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "search/searchrecord.h"
#include "ui/report/reportrecord.h"

namespace dorvane {

class CAttributeItem;
class CAttributeList;
struct ListServices;

// The kind of row a provider makes (the list window picks its update handling by it).
enum class RecordClass {
  None,
  Requirement,
  Comment,
  File,
  Member,
  Package,
  Relation,
  RequirementLog,
  TestItem,
  UMLItem,
};

// Popups of the list context-menu resource 132, by index.
inline constexpr int kMenuListContext = 132;
inline constexpr uint32_t kCommandProperties = 32938;

struct RowContextMenu {
  int popup = -1;              // -1: none
  uint32_t defaultCommand = 0;  // 0: no default item
};

class CListDorvaneRecord : public valdo::ui::ReportRecord, public CSearchRecord {
 public:
  CListDorvaneRecord(const ListServices& services, CAttributeList* attributes);
  ~CListDorvaneRecord() override;

  virtual RecordClass GetRecordClass() const = 0;

  virtual void DeleteRecords(const std::vector<CListDorvaneRecord*>& rows);
  virtual void EditAttributes(const std::vector<CListDorvaneRecord*>& rows);
  // Removes every cell and adds the selection check cell first for a requirement column set
  // with "ListCheckBox" on; the concrete rows then add one cell per column.
  virtual void CreateItems();
  virtual void Refresh();
  virtual void RefreshStatus();
  virtual void OnPropertyChanged();
  virtual std::string GetItemText(const CAttributeItem& attribute) const;
  // Three-pane: update kind 9 with the requirement and the element; else the stand-alone
  // requirement window at the element.
  virtual void OpenProperties(QObject* view);
  virtual int32_t GetLocateId() const;
  virtual int32_t GetElementId() const;
  virtual int32_t GetRequirementId() const;
  // Whether the row offers "Delete Relationship" (the relation-deletion dialog's pair).
  virtual bool HasRelationDialog() const { return false; }
  virtual RowContextMenu GetContextMenu(bool hasCheckedRows) const;

  CAttributeList* GetAttributeList() const { return m_pAttributeList; }
  const ListServices& Services() const { return services_; }
  // The index of the first column cell: 1 behind a selection check cell, else 0.
  int FirstColumnItem() const {
    (void)itemCount();  // a row that put off its cells makes them now, and sets this
    return firstColumnItem_;
  }

 protected:
  // CreateItems puts the selection check cell first.
  bool HasCheckCell() const;

  CAttributeList* m_pAttributeList;
  const ListServices& services_;

 private:
  int firstColumnItem_ = 0;
};

}  // namespace dorvane
