// The application object's plain rules and the recent-file list over the real profile.
#include <gtest/gtest.h>

#include "apptesting.h"
#include "shell/app/dorvaneapp.h"
#include "shell/frame/recentfilelist.h"
#include "shell/profile.h"
#include "shell/versioninfo.h"
#include "ui/menu/commandmenu.h"
#include "ui/menu/menuresource.h"

namespace dorvane {
namespace {

// One row: the arguments without the program name, and the switch and file name expected from
// them.
struct CommandLineCase {
  std::vector<std::string> args;
  bool regonly;
  std::string file;
};

TEST(CommandLineTest, RegOnlyInEitherFormAndAnyCase) {
  // The switch is recognised after a slash or a dash in any case, an unknown switch is skipped,
  // and the first remaining argument becomes the file: "-other", "b.qtl", "c.qtl" gives "b.qtl". A
  // connection string passes through whole.
  const CommandLineCase cases[] = {
      {{"/regonly"}, true, ""},
      {{"-REGONLY"}, true, ""},
      {{"/RegOnly", "/p/a.qtlx"}, true, "/p/a.qtlx"},
      {{"/p/a.qtlx"}, false, "/p/a.qtlx"},
      {{"DBType=1;Connect=Cloud=x;Password=s"}, false, "DBType=1;Connect=Cloud=x;Password=s"},
      {{"-other", "b.qtl", "c.qtl"}, false, "b.qtl"},
      {{}, false, ""},
  };
  for (const CommandLineCase& c : cases) {
    CDorvaneCommandLineInfo info = CDorvaneCommandLineInfo::Parse(c.args);
    EXPECT_EQ(info.regonly, c.regonly) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(info.fileName, c.file);
  }
  EXPECT_EQ(ProgramFolderOf("/opt/dorvane/bin/dorvane"), "/opt/dorvane/bin/");
  // A path without any slash gives the root folder, not an empty string.
  EXPECT_EQ(ProgramFolderOf("dorvane"), "/");
}

TEST(VersionTextTest, AboutLineLeavesAZeroFourthNumberOutAndTheBannerKeepsAll) {
  // The third number is padded to three digits, so 7 shows as 007 while 123 stays as it is.
  EXPECT_EQ(AboutVersionLine({2, 1, 7, 0}), "Dorvane Version 2.1 build 007");
  EXPECT_EQ(AboutVersionLine({2, 1, 123, 4}), "Dorvane Version 2.1 build 123.4");
  EXPECT_EQ(StartupBanner({2, 1, 7, 0}, "Copyright (C) X", "false"),
            (std::vector<std::string>{"Dorvane Start", "Dorvane Version 2.1 build 007.0", "LegalCopyright Copyright (C) X",
                                      "Dorvane AllowMulti Registory false"}));
}

TEST(RecentFileListTest, LengthLimitOrderAndPasswords) {
  dorvane::testing::DebugLines debug;
  CDorvaneRecentFileList list;
  list.ReadList();
  // 4092 characters is the longest name accepted. One more is refused with a single debug line,
  // and the list stays as it was.
  list.Add(std::string(4092, 'a'));
  EXPECT_EQ(list[0].size(), 4092u);
  list.Add(std::string(4093, 'b'));
  EXPECT_EQ(list[0].size(), 4092u);
  EXPECT_EQ(debug.Containing("CDorvaneRecentFileList::Add WARNING pathName over 4092 chars.").size(), 1u);

  list.Add("/p/one.qtlx");
  list.Add("/p/two.qtlx");
  list.Add("/p/one.qtlx");  // moves up, nothing falls out
  EXPECT_EQ(list[0], "/p/one.qtlx");
  EXPECT_EQ(list[1], "/p/two.qtlx");
  EXPECT_EQ(list[2].size(), 4092u);
  // Only the password's value is blanked when the entry is kept; its key stays, so the rest of the
  // connection text is unchanged.
  list.Add("Office --- DBType=11;Connect=Cloud=srv;Password=secret;User=me");
  list.Add("/p/three.qtlx");
  // Newest first, the order is now three, Office, one, two.
  EXPECT_EQ(list[0], "/p/three.qtlx");
  EXPECT_EQ(list[1], "Office --- DBType=11;Connect=Cloud=srv;Password=;User=me");
  EXPECT_EQ(list[3], "/p/two.qtlx") << "the long entry fell out";

  // Stored as kept, in the profile, never with the password.
  CDorvaneRecentFileList again;
  again.ReadList();
  EXPECT_EQ(again[1], list[1]);
  // Profile names count from 1, so File2 holds list[1], the entry that came with a password.
  EXPECT_EQ(GetProfileString("Recent File List", "File2", "").find("secret"), std::string::npos);

  // A path is shown by its file name, a connection by the text before " --- ".
  EXPECT_EQ(list.MenuText(0), QStringLiteral("&1 three.qtlx"));
  EXPECT_EQ(list.MenuText(1), QStringLiteral("&2 Office"));
  EXPECT_EQ(list.DisplayName(0), "Open three.qtlx");
  // DisplayName puts xxx where the kept entry has an empty password.
  EXPECT_EQ(list.DisplayName(1), "Open Office --- DBType=11;Connect=Cloud=srv;Password=xxx;User=me");
  // Where there is no entry, the placeholder's prompt: the string's text before its tooltip.
  EXPECT_EQ(list.DisplayName(9), "Open specified project");
}

TEST(RecentFileListTest, MenuShowsTheEntriesOrTheGreyedPlaceholder) {
  valdo::ui::CommandMenu file;
  file.Load({valdo::ui::MenuEntry::Item(57665, "E&xit"), valdo::ui::MenuEntry::Separator(),
             valdo::ui::MenuEntry::Item(57616, "Open specified project"), valdo::ui::MenuEntry::Separator(),
             valdo::ui::MenuEntry::Item(32967, "Sample")});
  CDorvaneRecentFileList list;
  // Nothing has been added or read yet, so the placeholder item stays and is greyed.
  list.UpdateMenu(file);
  EXPECT_FALSE(file.IsEnabled(57616));
  list.Add("/p/A&B.qtlx");
  list.Add("Srv --- DBType=9;Pwd=pw;SRC=x;");
  list.UpdateMenu(file);
  // The first entry takes over the placeholder's id and position 2; the second goes in at 3, which
  // moves the separator from 3 to 4.
  EXPECT_EQ(file.PositionOf(57616), 2);
  EXPECT_EQ(file.Text(57616), QStringLiteral("&1 Srv"));
  // The ampersand is doubled so that the menu shows it instead of taking it as a shortcut mark.
  EXPECT_EQ(file.Text(57617), QStringLiteral("&2 A&&B.qtlx"));
  EXPECT_TRUE(file.IsEnabled(57616));
  EXPECT_FALSE(file.HasItem(57618));
  EXPECT_EQ(file.ItemId(4), 0u) << "the separator stays after the entries";
}

}  // namespace
}  // namespace dorvane
