// The open's second handler: the tool's open call raising, and the user's answer to the
// question whether to go on.
#include <gtest/gtest.h>

#include <algorithm>

#include "debugcapture.h"
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "open/tests/openfixture.h"
#include "open/userinterface.h"
#include "platform/com/error.h"
#include "platform/com/factory.h"

namespace tessaly::testing {
namespace {

namespace tool = valdo::modeltool;

// The stand-in's repository, whose open call raises after it opened the project when asked.
class RaisingRepository final : public valdo::com::ComObject<tool::IRepository> {
 public:
  // The wrapper shares ownership of the real repository; it must not be null, since the forwarding
  // methods dereference it directly.
  explicit RaisingRepository(valdo::com::ComPtr<tool::IRepository> real) : real_(std::move(real)) {}
  // Names resolve to the real repository's dispatch IDs, which Invoke below hands back to that
  // same object, so the two have to be forwarded together.
  valdo::com::HRESULT GetIDsOfNames(std::string_view name, valdo::com::DISPID& id) override {
    return real_->GetIDsOfNames(name, id);
  }
  // A call by dispatch ID is carried out by the real object and so bypasses the OpenFile override:
  // only a call through the IRepository interface raises.
  valdo::com::HRESULT Invoke(valdo::com::DISPID id, uint16_t flags, std::span<valdo::com::Variant> args,
                             valdo::com::Variant* result, valdo::com::ExcepInfo* excep) override {
    return real_->Invoke(id, flags, args, result, excep);
  }
  // The real open runs first, so when the error leaves here the project is already open in the
  // tool and its return value is lost to the caller. That is the state in which going on makes
  // sense: later calls, which are forwarded, find an open project.
  bool OpenFile(const std::string& projectString) override {
    bool opened = real_->OpenFile(projectString);
    // E_FAIL is 0x80004005, which as a signed 32-bit number is the -2147467259 the test looks for
    // in the log; the text turns up again in the question and in the same log line.
    if (raiseOnOpen) throw valdo::com::Error(valdo::com::E_FAIL, "The tool lost its connection");
    return opened;
  }
  void CloseFile() override { real_->CloseFile(); }
  void Exit() override { real_->Exit(); }
  // Answered from the real repository's state, so it is not affected by the error OpenFile raised.
  std::string get_ConnectionString() override { return real_->get_ConnectionString(); }
  std::string get_ProjectGUID() override { return real_->get_ProjectGUID(); }
  std::string get_RepositoryType() override { return real_->get_RepositoryType(); }
  int32_t get_LibraryVersion() override { return real_->get_LibraryVersion(); }
  std::string GetLastError() override { return real_->GetLastError(); }
  std::string get_CurrentUser() override { return real_->get_CurrentUser(); }
  bool get_SuppressSecurityDialog() override { return real_->get_SuppressSecurityDialog(); }
  void put_SuppressSecurityDialog(bool v) override { real_->put_SuppressSecurityDialog(v); }
  std::string SQLQuery(const std::string& select) override { return real_->SQLQuery(select); }
  void Execute(const std::string& statement) override { real_->Execute(statement); }
  com::ComPtr<tool::IElement> GetElementByID(int32_t id) override { return real_->GetElementByID(id); }
  com::ComPtr<tool::IElement> GetElementByGuid(const std::string& guid) override { return real_->GetElementByGuid(guid); }
  com::ComPtr<tool::IPackage> GetPackageByID(int32_t id) override { return real_->GetPackageByID(id); }
  com::ComPtr<tool::IPackage> GetPackageByGuid(const std::string& guid) override { return real_->GetPackageByGuid(guid); }
  com::ComPtr<tool::IDiagram> GetDiagramByID(int32_t id) override { return real_->GetDiagramByID(id); }
  com::ComPtr<tool::IDiagram> GetDiagramByGuid(const std::string& guid) override { return real_->GetDiagramByGuid(guid); }
  com::ComPtr<tool::IAttribute> GetAttributeByID(int32_t id) override { return real_->GetAttributeByID(id); }
  com::ComPtr<tool::IAttribute> GetAttributeByGuid(const std::string& guid) override { return real_->GetAttributeByGuid(guid); }
  com::ComPtr<tool::IMethod> GetMethodByID(int32_t id) override { return real_->GetMethodByID(id); }
  com::ComPtr<tool::IMethod> GetMethodByGuid(const std::string& guid) override { return real_->GetMethodByGuid(guid); }
  com::ComPtr<tool::ICollection> get_Models() override { return real_->get_Models(); }
  com::ComPtr<tool::ICollection> get_ProjectMembers() override { return real_->get_ProjectMembers(); }
  com::ComPtr<tool::ICollection> get_PropertyTypes() override { return real_->get_PropertyTypes(); }
  com::ComPtr<tool::ICollection> get_Terms() override { return real_->get_Terms(); }
  std::string GetFormatFromField(const std::string& format, const std::string& note) override { return real_->GetFormatFromField(format, note); }
  std::string GetFieldFromFormat(const std::string& format, const std::string& text) override { return real_->GetFieldFromFormat(format, text); }
  bool get_IsSecurityEnabled() override { return real_->get_IsSecurityEnabled(); }
  std::string GetCurrentLoginUser(bool getGuid) override { return real_->GetCurrentLoginUser(getGuid); }
  bool ChangeLoginUser(const std::string& name, const std::string& password) override { return real_->ChangeLoginUser(name, password); }
  com::ComPtr<tool::ISecurity> get_Security() override { return real_->get_Security(); }
  com::ComPtr<tool::IProjectInterface> GetProjectInterface() override { return real_->GetProjectInterface(); }
  com::ComPtr<tool::IDiagram> GetCurrentDiagram() override { return real_->GetCurrentDiagram(); }
  bool OpenDiagram(int32_t diagramId) override { return real_->OpenDiagram(diagramId); }
  bool CloseDiagram(int32_t diagramId) override { return real_->CloseDiagram(diagramId); }
  bool ReloadDiagram(int32_t diagramId) override { return real_->ReloadDiagram(diagramId); }
  void RefreshModelView(int32_t packageId) override { real_->RefreshModelView(packageId); }
  void SelectInTool(const com::ComPtr<com::IDispatch>& object) override { real_->SelectInTool(object); }
  std::string get_SelectionHistory() override { return real_->get_SelectionHistory(); }
  bool IsTechnologyInUse(const std::string& technology) override { return real_->IsTechnologyInUse(technology); }
  void PreparePackage(int32_t packageId) override { real_->PreparePackage(packageId); }
  std::string get_InstanceGUID() override { return real_->get_InstanceGUID(); }
  void LoadAddins() override { real_->LoadAddins(); }
  std::string get_AddinStatus() override { return real_->get_AddinStatus(); }
  int64_t get_MainWindow() override { return real_->get_MainWindow(); }
  // The pointer arrives by value and is moved on, so the wrapper keeps no reference to the
  // progress object.
  void SetProgress(com::ComPtr<tool::IToolProgress> progress) override { real_->SetProgress(std::move(progress)); }
  void BeginBatch() override { real_->BeginBatch(); }
  void CommitBatch() override { real_->CommitBatch(); }
  void RollbackBatch() override { real_->RollbackBatch(); }
  bool get_InBatch() override { return real_->get_InBatch(); }
  // Read on each OpenFile call after the real open; with false the wrapper only passes calls
  // through.
  bool raiseOnOpen = true;

 private:
  valdo::com::ComPtr<tool::IRepository> real_;
};

// Answers in place of a dialog, so the test runs unattended and can check afterwards what was
// asked.
class ScriptedPrompt final : public valdo::com::ComObject<_Prompt> {
 public:
  // Each question becomes one string, caption, text and default button joined by "|", so a single
  // comparison covers all three; defaultYes false ends it in "|No".
  bool Ask(const std::string& caption, const std::string& text, bool defaultYes) override {
    asked.push_back(caption + "|" + text + "|" + (defaultYes ? "Yes" : "No"));
    return answer;
  }
  // Notices are dropped and not recorded, so the size of asked counts questions only.
  void Inform(const std::string&, const std::string&) override {}
  // Returned for every question until changed; true means Yes, go on.
  bool answer = false;
  std::vector<std::string> asked;
};

// The parameter is the user's answer: true for going on, false for stopping.
class OpenCallRaises : public OpenFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    // Put into the global before the base set-up, so that code already runs with the raising
    // repository in place.
    Globals().g_Repository = valdo::com::MakeCom<RaisingRepository>(
        valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository));
    OpenFixture::SetUp();
    prompt_ = valdo::com::MakeCom<ScriptedPrompt>();
    UserInterface::SetPrompt(prompt_);
  }
  void TearDown() override {
    // The prompt was set through a static call and is not tied to this fixture; clearing it keeps
    // later tests from being answered by this script.
    UserInterface::SetPrompt(nullptr);
    OpenFixture::TearDown();
  }
  // Kept as the concrete class so that the test can set answer and read asked after handing the
  // object over.
  valdo::com::ComPtr<ScriptedPrompt> prompt_;
};

// With Yes the open must succeed and leave no error text although the tool's call raised; with No
// it must fail with MSG:493. The question and the log line are the same in both cases.
TEST_P(OpenCallRaises, TheUsersAnswerDecides) {
  const bool goOn = GetParam();
  // Has to be set before Open, which asks the question while it runs.
  prompt_->answer = goOn;
  // A real project is needed even for the No case, because the wrapper opens it before raising.
  std::string path = NewProject({.packages = 1, .requirements = 2, .tagsPerRequirement = 6, .relations = 0,
                                 .historyPerRequirement = 0});
  // Created before Open so that it catches the lines written during the open.
  CapturedDebugOutput log;
  // The password is there only to be searched for in the log below.
  EXPECT_EQ(Open(path + ";User=someone;Password=s3cret"), goOn);
  EXPECT_EQ(manager_->GetLastError(), goOn ? "" : "MSG:493");
  // Stops the test here if nothing was asked, since asked[0] would then be out of range; a second
  // question fails it too.
  ASSERT_EQ(prompt_->asked.size(), 1u);
  // The tool's own error text follows the "---" line, and the closing "No" shows that stopping is
  // the default button.
  EXPECT_EQ(prompt_->asked[0],
            "Dorvane|The following error occurred, but the operation may be continued. Do you want to "
            "continue?\r\n---\r\nThe tool lost its connection|No");
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(),
                      "TLManager::OpenProjectSub FileOpenErrHandler [-2147467259][The tool lost its connection]"),
            log.lines.end());
  // The whole captured log is searched, not just the error line, because the project string with
  // its password passes through the entire open.
  for (const std::string& line : log.lines) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

// Bool() yields false and true, so the test runs once as "No" and once as "Yes".
INSTANTIATE_TEST_SUITE_P(Answers, OpenCallRaises, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Yes") : std::string("No"); });

}  // namespace
}  // namespace tessaly::testing
