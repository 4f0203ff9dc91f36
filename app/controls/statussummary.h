// The project status summary: the data layer's statistics text read into captions and counts,
// and the dialog that lists them.
//
// The text has no escaping, so it is read from its known structure: the package name and the
// date "yyyy/mm/dd", fourteen flat entries "C<id>=<count>," in a fixed order, then the groups
// "C320=[" and "C321=[" of "<name>=<count>," entries, each closed by "],". A name runs up to
// the "=" that a count and a comma follow, so names holding ",", "=" or a code survive; codes
// become captions only where a caption stands.
#pragma once

#include <QDate>
#include <QDialog>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QLabel;
class QTreeWidget;

namespace dorvane {

class CDorvaneData;

struct StatusSummary {
  std::string packageName;
  QDate date;  // invalid when the text held no valid date
  // Caption and count; a group's heading row has an empty count.
  std::vector<std::pair<std::string, std::string>> rows;
};

// The project's requirement type and status names: a group entry whose name is one of them is
// read as that name, even when the name holds "=<digits>,", which the text does not escape.
struct StatusSummaryNames {
  std::vector<std::string> types;
  std::vector<std::string> statuses;
};
StatusSummary parseStatusSummary(std::string_view text, const StatusSummaryNames& known = {});
// The caption of a code "C<id>" of the statistics text; other texts unchanged.
std::string StatusCaption(std::string_view code);

// The two column widths of a list whose window is `listWidth` pixels wide.
std::pair<int, int> StatusColumnWidths(int listWidth);

class CShowProjectStatusCount : public QDialog {
  Q_OBJECT

 public:
  CShowProjectStatusCount(CDorvaneData& data, QWidget* parent = nullptr);
  // The package counted; without this call (or with 0) the whole project, whose counts are
  // also stored under today's date.
  void SetPackageID(int32_t packageHandle) { m_nPackage = packageHandle; }
  // Asks for the statistics and fills the list; DoModal runs this first.
  void OnInitDialog();
  int DoModal();

  QString HeadingText() const;
  QTreeWidget& List() const { return *m_pList; }

 private:
  void Fill(const StatusSummary& summary);

  CDorvaneData& m_data;
  int32_t m_nPackage = 0;
  QLabel* m_pHeading = nullptr;
  QTreeWidget* m_pList = nullptr;
};

}  // namespace dorvane
