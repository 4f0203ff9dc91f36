/*
 * Builds the dialog of a list filter from its FilterTable and carries the values between the
 * controls and the condition set m_set. Build makes one Row per table field, and all later methods
 * rely on m_rows, the table's fields and m_set.fields sharing one index. WriteControls shows the
 * set; ReadControls takes back marks, texts and the exclude choice, while OnEnd takes the
 * connective and the dates. Matching reads only m_set, so values still in the controls have no
 * effect until those methods have stored them.
 */
#include "search/listfilterdialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "controls/dorvanecombobox.h"
#include "data/session.h"
#include "search/searchrecord.h"
#include "search/userdatetime.h"

namespace dorvane {

namespace {

// CommentDate is left out: it has a row with its own before/after choice, whereas these kinds come
// in pairs under a common heading.
bool IsDateKind(FilterKind k) {
  return k == FilterKind::RunAfter || k == FilterKind::RunBefore || k == FilterKind::LogAfter ||
         k == FilterKind::LogBefore;
}

// Joins the two controls into one moment. An invalid one gives the value 0.0 with its flag false,
// so the flag has to be looked at before the value.
search::SearchDate FromDayAndTime(const QDateEdit* day, const QTimeEdit* time) {
  const QDateTime dt(day->date(), time->time());
  return {dt.isValid() ? search::DateTimeToOle(dt) : 0.0, dt.isValid()};
}

search::SearchDate FromPicker(const QDateTimeEdit* picker) {
  const QDateTime dt = picker->dateTime();
  return {dt.isValid() ? search::DateTimeToOle(dt) : 0.0, dt.isValid()};
}

}  // namespace

// The table's section goes to the base class, while the table itself drives Build and fills m_set
// with one condition per field.
CSearchListFilterDialog::CSearchListFilterDialog(const FilterTable& table, DorvaneSession& session, QWidget* parent)
    : CSearchDialog(table.section, parent), m_table(table), m_session(session), m_set(table) {
  setObjectName(QString::number(table.dialogId));
  setWindowTitle(table.caption);
  Build();
}

CSearchListFilterDialog::~CSearchListFilterDialog() = default;

void CSearchListFilterDialog::Build() {
  // Each connective stands at the left of the condition it joins (one row per condition).
  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(2);
  int gridRow = 0;
  size_t label = 0;
  // Puts the next unused connective in the left column of the current row, and does nothing once
  // the table's labels are used up. Calls must therefore follow the order of the rows.
  auto gap = [&] {
    if (label >= m_table.labels.size()) return;
    grid->addWidget(MakeConnectiveLabel(m_table.labels[label++]), gridRow, 0);
  };
  // Sized once before the loop, so the references to rows taken below stay valid.
  m_rows.resize(m_table.fields.size());
  bool dateHeading = false;
  for (size_t i = 0; i < m_table.fields.size(); ++i) {
    const FilterField& f = m_table.fields[i];
    Row& r = m_rows[i];
    if (IsDateKind(f.kind)) {
      // Only the first date field adds the heading, on a grid row of its own with a connective
      // before it. The second date follows without either, which is why a table has fewer labels
      // than its row count suggests.
      if (!dateHeading) {
        gap();
        const bool testItems = f.kind == FilterKind::RunAfter || f.kind == FilterKind::RunBefore;
        grid->addWidget(new QLabel(testItems ? "Last Run" : "Updated", this), gridRow++, 1);
        dateHeading = true;
      }
    } else if (i > 0) {
      gap();
    }
    r.check = Named(new QCheckBox(f.label, this), f.checkBox);
    // The signal is clicked, not toggled: setChecked in WriteControls does not emit it, so filling
    // the controls cannot trigger ReadControls halfway and overwrite m_set with half-written
    // values.
    connect(r.check, &QCheckBox::clicked, this, &CSearchListFilterDialog::OnConditionClicked);
    grid->addWidget(r.check, gridRow, 1);
    switch (f.kind) {
      case FilterKind::Text:
      case FilterKind::TestCategory:
      case FilterKind::LogAttribute:
      case FilterKind::PublicFlag: {
        auto* box = Named(new CDorvaneComboBox(this), f.valueControl);
        // The public flag is chosen from a fixed list; the other texts can be typed.
        box->setEditable(f.kind != FilterKind::PublicFlag);
        // Keeps Qt from adding typed text to the list by itself when Enter is pressed.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumContentsLength(24);
        r.value = box;
        grid->addWidget(box, gridRow, 2, 1, 2);
        if (f.historyKey) AddHistoryField(box, f.historyKey);
        break;
      }
      case FilterKind::CommentDate: {
        r.date = Named(new QDateTimeEdit(this), f.valueControl);
        r.date->setCalendarPopup(true);
        r.date->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
        grid->addWidget(r.date, gridRow, 2);
        auto* direction = new QHBoxLayout;
        // The table has room for one value control per field, here the picker, so the numbers of
        // the two direction buttons are given in the code.
        m_pDateBefore = Named(new QRadioButton("before", this), 1107);
        m_pDateAfter = Named(new QRadioButton("after", this), 1110);
        direction->addWidget(m_pDateBefore);
        direction->addWidget(m_pDateAfter);
        grid->addLayout(direction, gridRow, 3);
        break;
      }
      case FilterKind::RunAfter:
      case FilterKind::RunBefore:
        r.date = Named(new QDateTimeEdit(this), f.valueControl);
        r.date->setCalendarPopup(true);
        r.date->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
        grid->addWidget(r.date, gridRow, 2, 1, 2);
        break;
      case FilterKind::LogAfter:
      case FilterKind::LogBefore:
        // An update time is split over a day and a time control, which OnEnd joins again. Only the
        // day's number comes from the table.
        r.day = Named(new QDateEdit(this), f.valueControl);
        r.day->setCalendarPopup(true);
        r.time = Named(new QTimeEdit(this), f.kind == FilterKind::LogAfter ? 1415 : 1414);
        r.time->setDisplayFormat("HH:mm:ss");
        grid->addWidget(r.day, gridRow, 2);
        grid->addWidget(r.time, gridRow, 3);
        break;
    }
    ++gridRow;
  }
  // The table is recognised by its address, so m_table must refer to the one static object and not
  // to a copy.
  if (&m_table == &UpdateLogFilterTable()) {
    // Offered, never enabled: the texts before and after a change take part in nothing.
    gap();
    auto* value = Named(new QCheckBox("Update Value", this), 1417);
    auto* box = Named(new CDorvaneComboBox(this), 1259);
    value->setEnabled(false);
    box->setEnabled(false);
    grid->addWidget(value, gridRow, 1);
    grid->addWidget(box, gridRow++, 2, 1, 2);
  }

  auto* side = new QVBoxLayout;
  m_pExclude = Named(new QCheckBox(m_table.mnemonics ? "E&xclude" : "Exclude", this), 1258);
  side->addWidget(m_pExclude);
  side->addWidget(MakeConnective());
  m_pRun = Named(new QPushButton("&Run", this), 1);
  // Makes Enter start the search; UpdateEnables disables the button while no condition is marked.
  m_pRun->setDefault(true);
  auto* newTab = Named(new QPushButton(m_table.mnemonics ? "Run (New &Tab)" : "Run (New Tab)", this), 1306);
  newTab->setEnabled(false);
  auto* cancel = Named(new QPushButton(m_table.mnemonics ? "&Cancel" : "Cancel", this), 2);
  for (QPushButton* b : {m_pRun, newTab, cancel}) side->addWidget(b);
  side->addStretch();
  connect(m_pRun, &QPushButton::clicked, this, &CSearchListFilterDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &CSearchListFilterDialog::reject);

  auto* top = new QHBoxLayout(this);
  top->addLayout(grid, 1);
  top->addLayout(side);
}

// Returns the first row of that kind, or null when the table has none, so callers must check. It
// suits kinds that occur at most once in a table, such as CommentDate and PublicFlag.
CSearchListFilterDialog::Row* CSearchListFilterDialog::RowOf(FilterKind kind) {
  for (size_t i = 0; i < m_table.fields.size(); ++i)
    if (m_table.fields[i].kind == kind) return &m_rows[i];
  return nullptr;
}

void CSearchListFilterDialog::InitControls() {
  // The run and update pickers start at the present day at each opening; the update
  // times at midnight.
  const QDateTime now = QDateTime::currentDateTime();
  for (size_t i = 0; i < m_rows.size(); ++i) {
    Row& r = m_rows[i];
    // The comment's date is skipped because WriteControls sets it from m_set. The clock is read
    // once above, so all pickers start from the same moment.
    if (r.date && m_table.fields[i].kind != FilterKind::CommentDate) r.date->setDateTime(now);
    if (r.day) r.day->setDate(now.date());
    if (r.time) r.time->setTime(QTime(0, 0, 0));
  }
}

void CSearchListFilterDialog::WriteControls() {
  for (size_t i = 0; i < m_rows.size(); ++i) {
    m_rows[i].check->setChecked(m_set.fields[i].on);
    // Skips the public flag's fixed list, which is filled further down.
    if (m_rows[i].value && m_rows[i].value->isEditable()) SetComboText(m_rows[i].value, m_set.fields[i].text);
  }
  if (Row* comment = RowOf(FilterKind::CommentDate)) {
    comment->date->setDateTime(search::OleToDateTime(m_set.commentDate.value));
    (m_set.commentBefore ? m_pDateBefore : m_pDateAfter)->setChecked(true);
  }
  m_pExclude->setChecked(m_set.exclude);
  ShowConnective(m_set.useAnd);
  if (Row* flag = RowOf(FilterKind::PublicFlag)) {
    // Clearing first keeps the two entries from piling up when the dialog is filled again; the
    // choice starts at "True".
    flag->value->clear();
    flag->value->addItem("True");
    flag->value->addItem("False");
    flag->value->setCurrentIndex(0);
  }
  // Has to follow the setting of the check boxes, because it works out every enabled state from
  // them.
  UpdateEnables();
  if (!m_rows.empty()) m_rows[0].check->setFocus();
}

// Leaves out the connective and the dates, which OnEnd stores.
void CSearchListFilterDialog::ReadControls() {
  for (size_t i = 0; i < m_rows.size(); ++i) {
    m_set.fields[i].on = m_rows[i].check->isChecked();
    if (m_rows[i].value) m_set.fields[i].text = ComboText(m_rows[i].value);
  }
  m_set.exclude = m_pExclude->isChecked();
}

// The argument is ignored, so the values are stored whichever way the dialog ends.
void CSearchListFilterDialog::OnEnd(bool) {
  m_set.useAnd = IsAndChosen();
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const Row& r = m_rows[i];
    switch (m_table.fields[i].kind) {
      case FilterKind::CommentDate:
        m_set.commentDate = FromPicker(r.date);
        m_set.commentBefore = m_pDateBefore->isChecked();
        break;
      // The run dates and the log dates write to the same two members; a table holds only one of
      // these pairs, so neither overwrites the other.
      case FilterKind::RunAfter: m_set.after = FromPicker(r.date); break;
      case FilterKind::RunBefore: m_set.before = FromPicker(r.date); break;
      case FilterKind::LogAfter: m_set.after = FromDayAndTime(r.day, r.time); break;
      case FilterKind::LogBefore: m_set.before = FromDayAndTime(r.day, r.time); break;
      default: break;
    }
  }
}

void CSearchListFilterDialog::OnConditionClicked() {
  ReadControls();
  UpdateEnables();
}

// A row's controls follow its check box, and Run needs at least one marked condition.
void CSearchListFilterDialog::UpdateEnables() {
  for (Row& r : m_rows) {
    const bool on = r.check->isChecked();
    // A row owns only the controls of its kind and the rest are null, hence the test below. The
    // casts give the list one common element type.
    for (QWidget* w : {static_cast<QWidget*>(r.value), static_cast<QWidget*>(r.date), static_cast<QWidget*>(r.day),
                       static_cast<QWidget*>(r.time)})
      if (w) w->setEnabled(on);
  }
  bool any = false;
  for (const Row& r : m_rows) any = any || r.check->isChecked();
  m_pRun->setEnabled(any);
}

bool CSearchListFilterDialog::MatchObjects(const FilterRowObjects& row) const {
  return m_set.Matches(row, m_session.m_pUserAttributes.get());
}

// Looks at the whole record and ignores the column. Only the objects the table names are fetched.
// A condition whose object is missing fails, but the exclude choice is applied after that, so such
// a row can still match.
bool CSearchListFilterDialog::MatchRecord(const valdo::ui::ReportRecord* record, const valdo::ui::ReportColumn*) {
  return MatchObjects(FilterRowObjects::Of(SearchRecordOf(record), m_table.getters));
}

}  // namespace dorvane

#include "moc_listfilterdialog.cpp"
