// CLumilogView: the list of the log monitor, a report-style table over LogListModel with
// full-row selection and four left-aligned columns 100, 100, 100 and 400 pixels wide.
//
// Each added entry becomes a row coloured by the "Colored" setting as it is at that moment
// (read once per row, so a change takes effect with the next line), and is scrolled into view.
#pragma once

#include <QTableView>

#include <memory>

#include "loglistmodel.h"
#include "lumilogdoc.h"

namespace lumilog {

class CLumilogView : public QTableView {
  Q_OBJECT

 public:
  CLumilogView(CLumilogDoc& document, QWidget* parent = nullptr);

  // Hands an entry to the document, which updates this view with it; a null entry is ignored.
  void OnLogData(std::unique_ptr<CLogData> entry);
  void OnUpdate(const CLogData* hint);

  LogListModel& Model() { return model_; }

 private:
  CLumilogDoc& document_;
  LogListModel model_;
};

// "Settings"/"Colored" of the user's registry: non-zero turns colouring on.
bool ColoringIsOn();

}  // namespace lumilog
