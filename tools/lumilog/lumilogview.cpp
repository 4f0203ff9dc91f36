/*
 * Shows the document's entries as table rows. An entry given to OnLogData goes to the document
 * first and comes back through the callback registered in the constructor, so entries added to the
 * document directly are listed as well.
 */
#include "lumilogview.h"

#include <QHeaderView>

#include "lumilogstrings.h"
#include "platform/win/registry.h"

namespace lumilog {

bool ColoringIsOn() {
  try {
    // A missing value counts as 0, so colouring is off until the setting is written.
    return valdo::win::registry::GetDword(valdo::win::Hive::CurrentUser, kSettingsKey, kColoredValue).value_or(0) != 0;
  } catch (const std::exception&) {
    return false;  // an unreadable setting is the default
  }
}

CLumilogView::CLumilogView(CLumilogDoc& document, QWidget* parent) : QTableView(parent), document_(document) {
  setModel(&model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setHighlightSections(false);
  const int widths[] = {100, 100, 100, 400};
  for (int c = 0; c < 4; ++c) setColumnWidth(c, widths[c]);
  // The document has no way to drop this callback, so no entry may be added once the view is gone.
  document_.AddView([this](const CLogData& entry) { OnUpdate(&entry); });
}

void CLumilogView::OnLogData(std::unique_ptr<CLogData> entry) {
  if (entry) document_.AddLogData(std::move(entry));
}

void CLumilogView::OnUpdate(const CLogData* hint) {
  if (!hint) return;
  model_.Append(*hint, LogRowColor(hint->GetMessageText(), ColoringIsOn()));
  // Scrolling comes after Append because the new last row has no index before it.
  scrollTo(model_.index(model_.rowCount() - 1, 0), QAbstractItemView::EnsureVisible);
}

}  // namespace lumilog

#include "moc_lumilogview.cpp"
