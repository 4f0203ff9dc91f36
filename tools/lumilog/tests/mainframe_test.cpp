// The log monitor's real window offscreen: lines sent to "LumilogWindow" are listed, coloured
// and saved; other processes' notices reach the real window.
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "loglistmodel.h"
#include "lumilogstrings.h"
#include "lumilogview.h"
#include "mainframe.h"
#include "platform/win/log_monitor.h"
#include "platform/win/registry.h"
#include "platform/win/window_messages.h"
#include "pump.h"
#include "testsupport/sandbox.h"

using namespace lumilog;
using namespace valdo::win;
using lumilog::test::PumpUntil;

namespace {

// Writes the same registry value that ColoringIsOn reads.
void SetColored(std::uint32_t value) { registry::SetDword(Hive::CurrentUser, kSettingsKey, kColoredValue, value); }

// Reads a cell through the model, as the table does when it draws it.
std::string Cell(CMainFrame& frame, int row, int column) {
  LogListModel& m = frame.View().Model();
  return m.data(m.index(row, column), Qt::DisplayRole).toString().toStdString();
}

// Asks for the message column's text colour; an invalid result means the row has none of its own.
QVariant Foreground(CMainFrame& frame, int row) {
  LogListModel& m = frame.View().Model();
  return m.data(m.index(row, 3), Qt::ForegroundRole);
}

// Rows appear only when this thread runs its event loop, so the wait has to pump it and not just
// sleep. False means the rows did not arrive.
bool WaitForRows(CMainFrame& frame, int rows) {
  return PumpUntil([&] { return frame.View().Model().rowCount() >= rows; });
}

// Sends four lines by different routes: the two log helpers, an empty text, and a raw block.
TEST(LumilogWindow, ListsEachLineInFourColumns) {
  CMainFrame frame;
  frame.show();
  EXPECT_EQ(FindWindow(kLogMonitorClass), frame.Handle());
  EXPECT_EQ(frame.windowTitle().toStdString(), "Lumil - Lumilog");
  QHeaderView* header = frame.View().horizontalHeader();
  std::vector<std::string> captions;
  for (int c = 0; c < 4; ++c)
    captions.push_back(frame.View().model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
  EXPECT_EQ(captions, (std::vector<std::string>{"date", "time(ms)", "value", "message"}));
  EXPECT_EQ((std::vector<int>{header->sectionSize(0), header->sectionSize(1), header->sectionSize(2), header->sectionSize(3)}),
            (std::vector<int>{100, 100, 100, 400}));
  EXPECT_EQ(frame.View().selectionBehavior(), QAbstractItemView::SelectRows);

  ASSERT_TRUE(SendToLogMonitor("CMainFrame::OnCreate [1]", 4711));
  // Puts a measurable gap between the first two lines; the second one's elapsed time must reflect
  // it.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ASSERT_TRUE(SendAnsiToLogMonitor("a\r\nb", 12));
  ASSERT_TRUE(SendToLogMonitor("", 3));
  // A block of one zero byte is an empty ANSI text, and must still give a row with its value 9.
  ASSERT_TRUE(SendCopyData(frame.Handle(), 0, 9, std::string(1, '\0'), std::chrono::seconds(5)).Ok());
  ASSERT_TRUE(WaitForRows(frame, 4));
  EXPECT_EQ(Cell(frame, 0, 0), QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString());
  EXPECT_EQ(Cell(frame, 0, 1), "00000000");
  EXPECT_EQ(Cell(frame, 0, 2), "4711");
  EXPECT_EQ(Cell(frame, 0, 3), "CMainFrame::OnCreate [1]");
  // Later lines show their distance to the first in milliseconds, eight digits.
  const std::string elapsed = Cell(frame, 1, 1);
  // The exact time varies from run to run, so only the width and a lower bound are checked.
  EXPECT_EQ(elapsed.size(), 8u);
  EXPECT_GE(std::stoi(elapsed), 30);
  EXPECT_EQ(Cell(frame, 1, 3), "a<CR><LF>b");
  EXPECT_EQ(Cell(frame, 2, 3), "");
  EXPECT_EQ(Cell(frame, 3, 3), "");
  EXPECT_EQ(Cell(frame, 3, 2), "9");
}

// Leaves the first row listed with colouring off and checks it again at the end, which shows that
// a changed setting does not recolour older rows.
TEST(LumilogWindow, ColoursRowsByTheSettingAsItIsWhenEachLineArrives) {
  CMainFrame frame;
  SetColored(0);
  SendToLogMonitor("TLManager::Init() ErrHandler off", 1);
  // The wait must come before the setting changes: the colour is chosen when the row is added, not
  // when the line is sent, so a line still queued would pick up the new value.
  ASSERT_TRUE(WaitForRows(frame, 1));
  SetColored(1);
  for (const char* line : {"TLManager::Init() ErrHandler on", "Warning and ERROR", "an error in lower case"})
    SendToLogMonitor(line, 1);
  ASSERT_TRUE(WaitForRows(frame, 4));
  EXPECT_FALSE(Foreground(frame, 0).isValid());
  EXPECT_EQ(Foreground(frame, 1).value<QColor>(), QColor(255, 0, 0));
  // This line has both words, and the warning colour wins.
  EXPECT_EQ(Foreground(frame, 2).value<QColor>(), QColor(128, 128, 0));
  EXPECT_FALSE(Foreground(frame, 3).isValid());
}

TEST(LumilogWindow, TheSenderIsReleasedWhileTheListIsBusy) {
  CMainFrame frame;
  // This thread is the user-interface thread and does not run its loop meanwhile: every send
  // still returns, and the lines are listed once the loop runs.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(SendToLogMonitor("line " + std::to_string(i), 1));
  // No row can exist yet: the entries sit in the queue until DrainQueue runs. Had a send needed
  // this thread, it could not have returned.
  EXPECT_EQ(frame.View().Model().rowCount(), 0);
  ASSERT_TRUE(WaitForRows(frame, 200));
  // The last row holding the last line shows that the order of sending is kept.
  EXPECT_EQ(Cell(frame, 199, 3), "line 199");
}

// Opened in binary so that CR LF pairs reach the checks unchanged.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LumilogWindow, SaveAsProposesLumilTxtAndWritesTheLogFile) {
  CMainFrame frame;
  frame.show();
  SendToLogMonitor("first", 21);
  SendAnsiToLogMonitor("a\r\nb", 22);
  ASSERT_TRUE(WaitForRows(frame, 2));
  const std::filesystem::path path = valdo::testsupport::NewFolder("save") / "monitor.txt";
  std::string proposed;
  // Must be set up before OnFileSave, which blocks in the dialog's own event loop; the timer fires
  // inside that loop, when SaveDialog() is no longer null.
  QTimer::singleShot(0, [&] {
    QFileDialog* dialog = frame.SaveDialog();
    ASSERT_NE(dialog, nullptr);
    // The proposed name is read first because selectFile replaces it.
    if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit")) proposed = edit->text().toStdString();
    dialog->selectFile(QString::fromStdString(path.string()));
    // QFileDialog makes accept protected, while the base class has it public, hence the cast.
    static_cast<QDialog*>(dialog)->accept();
  });
  // Save on an unsaved list asks for a name first.
  ASSERT_TRUE(frame.OnFileSave());
  EXPECT_EQ(proposed, "Lumil.txt");
  EXPECT_EQ(frame.windowTitle().toStdString(), "monitor.txt - Lumilog");
  // Searching by the new title shows that the endpoint was renamed along with the Qt window.
  EXPECT_EQ(FindWindow(kLogMonitorClass, "monitor.txt - Lumilog"), frame.Handle());

  std::string bytes = ReadBytes(path);
  ASSERT_EQ(bytes.rfind("\xEF\xBB\xBF# Lumilog Log File\r\n", 0), 0u) << bytes;
  EXPECT_NE(bytes.find("\r\n# Lumilog Version [2.0.153.0]\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\n# locale(user) language id ["), std::string::npos);
  const std::string date = Cell(frame, 0, 0);
  EXPECT_NE(bytes.find("\r\n" + date + ", 00000000, 21, first\r\n"), std::string::npos);
  EXPECT_NE(bytes.find(", 22, a<CR><LF>b\r\n"), std::string::npos);
  ASSERT_TRUE(bytes.ends_with("a<CR><LF>b\r\n"));
  // The file starts with the byte-order mark, so a line feed always has a byte before it to look
  // at.
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ASSERT_EQ(bytes[i - 1], '\r') << "a line ending in a bare LF at " << i;
    }
  }

  // A later Save rewrites the whole file without asking.
  SendToLogMonitor("third", 23);
  ASSERT_TRUE(WaitForRows(frame, 3));
  // No timer is set up this time: a dialog opened here would wait with nobody to answer it.
  ASSERT_TRUE(frame.OnFileSave());
  bytes = ReadBytes(path);
  EXPECT_TRUE(bytes.ends_with(", 23, third\r\n"));
  // The heading stands at offset 3, behind the byte-order mark. Searching from 10 skips it, so a
  // hit would mean that the second save had been appended to the first.
  EXPECT_EQ(bytes.find("# Lumilog Log File", 10), std::string::npos);
}

// The folder in the path does not exist, so opening the output file fails after the dialog was
// accepted.
TEST(LumilogWindow, ASaveThatCannotOpenItsFileFailsAndKeepsTheName) {
  CMainFrame frame;
  const std::filesystem::path missing = valdo::testsupport::NewFolder("save") / "no-such-folder" / "x.txt";
  QTimer::singleShot(0, [&] {
    frame.SaveDialog()->selectFile(QString::fromStdString(missing.string()));
    // Past the dialog's own checks, as a name typed into a folder removed meanwhile would be.
    static_cast<QDialog*>(frame.SaveDialog())->done(QDialog::Accepted);
  });
  EXPECT_FALSE(frame.OnFileSaveAs());
  EXPECT_FALSE(std::filesystem::exists(missing));
  // The title still has the default name, because the path is stored only after a successful save.
  EXPECT_EQ(frame.windowTitle().toStdString(), "Lumil - Lumilog");
}

// Follows posted messages through Receive and ApplyNotice to the Qt window, and for minimize and
// restore back to the state recorded for the endpoint's window.
TEST(LumilogWindow, NoticesOfOtherProcessesReachTheRealWindow) {
  CMainFrame frame;
  frame.show();
  // Posted as another process's ShowWindow would post them.
  ASSERT_TRUE(PostMessage(frame.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0));
  // The notice is applied by a queued call, so the state changes only while the loop is being run.
  ASSERT_TRUE(PumpUntil([&] { return frame.isMinimized(); }));
  EXPECT_TRUE(IsIconic(frame.Handle())) << "the window records what its real window did";
  ASSERT_TRUE(PostMessage(frame.Handle(), WM_SYSCOMMAND, SC_RESTORE, 0));
  ASSERT_TRUE(PumpUntil([&] { return !frame.isMinimized(); }));
  EXPECT_FALSE(IsIconic(frame.Handle()));
  ASSERT_TRUE(PostMessage(frame.Handle(), WM_CLOSE, 0, 0));
  // Closing hides the window but does not destroy it, as frame is a local object, so it can still
  // be asked.
  EXPECT_TRUE(PumpUntil([&] { return !frame.isVisible(); }));
}

}  // namespace
