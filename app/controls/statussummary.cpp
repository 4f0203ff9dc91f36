/*
 * Turns the statistics text of the data object into captions with counts and shows them in a modal
 * list. DoModal runs OnInitDialog, which asks for the text, has parseStatusSummary read it and
 * hands the result to Fill. The parser moves one position forward through the text and stops at
 * the first piece that does not fit, keeping the rows read so far. Fill also sizes the window, so
 * it runs before the dialog is shown.
 */
#include "controls/statussummary.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cctype>
#include <regex>

#include "data/dorvanedata.h"
#include "resources/stringtable.h"

namespace dorvane {

namespace {
// The order is that of the entries in the text, not a numeric one: parseStatusSummary expects each
// id in turn and stops at the first that differs. The same numbers are the string ids of the
// captions.
constexpr std::array<int, 14> kFlatIds{312, 313, 314, 315, 564, 400, 401, 402, 319, 492, 318, 316, 565, 317};
// The position matters: the first group is read with the known type names, the second with the
// status names.
constexpr std::array<int, 2> kGroupIds{320, 321};
constexpr uint32_t kHeadingFormat = 322;
constexpr uint32_t kItemCaption = 269;
constexpr uint32_t kCountCaption = 270;

std::string Code(int id) { return "C" + std::to_string(id); }

// Moves p past the prefix on a match and leaves it alone otherwise, so a caller can test without
// losing its place. p must not exceed the text's length, or substr throws.
bool ConsumePrefix(std::string_view text, size_t& p, std::string_view prefix) {
  if (text.substr(p).substr(0, prefix.size()) != prefix) return false;
  p += prefix.size();
  return true;
}

// The length of "=<digits>," at p, 0 when none stands there.
size_t CountLength(std::string_view text, size_t p) {
  if (p >= text.size() || text[p] != '=') return 0;
  size_t q = p + 1;
  while (q < text.size() && std::isdigit(static_cast<unsigned char>(text[q]))) ++q;
  // Both the "=" and the comma are counted: "=12," gives 4. At least one digit is required, so
  // "=," gives 0.
  return q > p + 1 && q < text.size() && text[q] == ',' ? q + 1 - p : 0;
}

// One "<name>=<count>," entry at p: the longest known name that such a count follows, else the
// name runs to the first "=" that digits and a comma follow.
bool ReadEntry(std::string_view text, size_t& p, std::string& name, std::string& count,
               const std::vector<std::string>* known = nullptr) {
  // The longest match wins. With "A" and "A=1,B" both known, the text "A=1,B=2," is read as the
  // name "A=1,B" with count 2, not as "A" with count 1.
  size_t best = 0;
  for (const std::string& n : known ? *known : std::vector<std::string>{})
    if (n.size() > best && text.substr(p, n.size()) == n && CountLength(text, p + n.size())) best = n.size();
  if (best) {
    const size_t length = CountLength(text, p + best);
    name = std::string(text.substr(p, best));
    // The length includes "=" and the comma, so the digits are two fewer: 2 of the 4 characters in
    // "=12,".
    count = std::string(text.substr(p + best + 1, length - 2));
    p += best + length;
    return true;
  }
  // The search starts one past p, so a name has at least one character. In "a=b=3," no digits
  // follow the first "=", so the name becomes "a=b".
  for (size_t eq = text.find('=', p + 1); eq != std::string_view::npos; eq = text.find('=', eq + 1)) {
    size_t q = eq + 1;
    while (q < text.size() && std::isdigit(static_cast<unsigned char>(text[q]))) ++q;
    if (q > eq + 1 && q < text.size() && text[q] == ',') {
      name = std::string(text.substr(p, eq - p));
      count = std::string(text.substr(eq + 1, q - eq - 1));
      p = q + 1;
      return true;
    }
  }
  return false;
}
}  // namespace

std::string StatusCaption(std::string_view code) {
  for (int id : kFlatIds)
    if (code == Code(id)) return ResourceString(id);
  for (int id : kGroupIds)
    if (code == Code(id)) return ResourceString(id);
  return std::string(code);
}

StatusSummary parseStatusSummary(std::string_view text, const StatusSummaryNames& known) {
  StatusSummary summary;
  if (text.empty()) return summary;
  // The name may hold commas: the date is the first "yyyy/mm/dd" the first flat entry follows.
  static const std::regex kDate(R"(,(\d+)/(\d+)/(\d+),C312=)");
  std::cmatch m;
  size_t p = 0;
  if (std::regex_search(text.data(), text.data() + text.size(), m, kDate)) {
    summary.packageName = std::string(text.substr(0, m.position(0)));
    summary.date = QDate(std::stoi(m[1].str()), std::stoi(m[2].str()), std::stoi(m[3].str()));
    // Steps back over "C312=", which the pattern matched only as an anchor, so that the loop below
    // reads that entry itself. For "Pkg,2024/01/05,C312=7," the match starts at 3 and is 17 long,
    // and p becomes 15, the "C".
    p = m.position(0) + m.length(0) - std::string_view("C312=").size();
  } else {
    // Without a dated header only the name is kept, up to the first comma or the whole text if it
    // has none; the date stays invalid and there are no rows.
    size_t comma = text.find(',');
    summary.packageName = std::string(text.substr(0, comma));
    return summary;
  }
  for (int id : kFlatIds) {
    // The prefix is tested on a copy because ReadEntry has to read the code again as the entry's
    // name.
    size_t at = p;
    std::string name, count;
    // The name is compared once more because ReadEntry runs on when no count follows the code:
    // "C312=x,C313=4," yields the name "C312=x,C313", which ends the loop.
    if (!ConsumePrefix(text, at, Code(id) + "=") || !ReadEntry(text, p, name, count) || name != Code(id)) break;
    summary.rows.emplace_back(StatusCaption(name), count);
  }
  for (int id : kGroupIds) {
    if (!ConsumePrefix(text, p, Code(id) + "=[")) break;
    summary.rows.emplace_back(StatusCaption(Code(id)), std::string());
    const std::vector<std::string>* names = id == kGroupIds[0] ? &known.types : &known.statuses;
    std::string name, count;
    // ReadEntry takes the comma after each count, so after the last entry p stands right on the
    // closing "],".
    while (p < text.size() && text.substr(p, 2) != "]," && ReadEntry(text, p, name, count, names))
      summary.rows.emplace_back(name, count);
    if (!ConsumePrefix(text, p, "],")) break;
  }
  return summary;
}

std::pair<int, int> StatusColumnWidths(int listWidth) {
  // For a list 290 wide, w is 288, the first column 216 and the second 70.
  const int w = listWidth - 2;
  const int first = 30 * w / 40;
  return {first, w - first - 2};
}

CShowProjectStatusCount::CShowProjectStatusCount(CDorvaneData& data, QWidget* parent)
    : QDialog(parent), m_data(data) {
  setObjectName("249");
  setWindowTitle("Project Status Summary");
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  m_pHeading = new QLabel("Project Status", this);
  m_pHeading->setObjectName("1225");
  auto* close = new QPushButton("&Close", this);
  close->setObjectName("1");
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  top->addWidget(m_pHeading, 1);
  top->addWidget(close);
  layout->addLayout(top);
  m_pList = new QTreeWidget(this);
  m_pList->setObjectName("1002");
  m_pList->setRootIsDecorated(false);
  m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pList->setColumnCount(2);
  // A stretched last section would take its width from the header and override the one Fill sets
  // for column 1.
  m_pList->header()->setStretchLastSection(false);
  layout->addWidget(m_pList);
  resize(290, 400);
}

void CShowProjectStatusCount::OnInitDialog() {
  Fill(parseStatusSummary(m_data.GetNowStateCount(m_nPackage, true), {m_data.m_aTypeNames, m_data.m_aStatusNames}));
}

void CShowProjectStatusCount::Fill(const StatusSummary& summary) {
  m_pHeading->setText(QString::fromStdString(FormatText(ResourceString(kHeadingFormat).c_str(), summary.packageName.c_str())));
  const QString date = QLocale::system().toString(summary.date, QLocale::ShortFormat);
  m_pList->setHeaderLabels({QString::fromStdString(ResourceString(kItemCaption)) + " (" + date + ")",
                            QString::fromStdString(ResourceString(kCountCaption))});
  // Clearing deletes the old items, so Fill can run again; the new ones belong to the tree once
  // added.
  m_pList->clear();
  QList<QTreeWidgetItem*> items;
  for (const auto& [caption, count] : summary.rows)
    items << new QTreeWidgetItem(QStringList{QString::fromStdString(caption), QString::fromStdString(count)});
  m_pList->addTopLevelItems(items);
  layout()->activate();
  // The window widens until the captions fit their column whole (the first column takes 30 of
  // 40 parts of the list). The list may not be laid out yet: its new width is reckoned.
  m_pList->resizeColumnToContents(0);
  const int captions = std::max(m_pList->columnWidth(0), m_pList->header()->sectionSizeHint(0));
  // The inverse of StatusColumnWidths, with 4 pixels for its two subtractions and the rounding.
  // Captions 150 wide ask for a list of 204, whose first column is then 151.
  const int wanted = captions * 40 / 30 + 4;
  int listWidth = m_pList->width();
  if (listWidth < wanted) {
    resize(width() + wanted - listWidth, height());
    listWidth = wanted;
  }
  auto [first, second] = StatusColumnWidths(listWidth);
  m_pList->setColumnWidth(0, first);
  m_pList->setColumnWidth(1, second);
}

QString CShowProjectStatusCount::HeadingText() const { return m_pHeading->text(); }

int CShowProjectStatusCount::DoModal() {
  OnInitDialog();
  findChild<QPushButton*>("1")->setFocus();
  // The Close button accepts and gives 1; leaving by Escape or the window frame gives 2.
  return exec() == QDialog::Accepted ? 1 : 2;
}

}  // namespace dorvane

#include "moc_statussummary.cpp"
