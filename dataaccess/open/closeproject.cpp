// TLManager: closing a project, the author and the login user's name.
#include "connection/dbconnection.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "refdata/projectreference.h"
#include "relations/relationsnapshot.h"

namespace tessaly {

// Lets go of what an open project left in the manager and the globals, and answers which name
// stands for the current user. Closing drops the connections first, then the cached packages with
// their IDs, and only then closes the repository file. Both stored names are emptied as well, so
// none carries over to the next project.
void TLManager::CloseProject(bool doSaveCounter) {
  GlobalVariables& g = Globals();
  GuardStep(Handler{"TLManager::CloseProject", &last_}, [&] {
    if (doSaveCounter) GetNowStateCount(0, true);
    OutputLogSecurityLock();
    g.DirectConnection.reset();
    g.FileSideConnection.reset();
    ForgetLostConnection();
    // It may carry the database password; nothing needs it once the connection is gone.
    g.DirectConnectionSource.clear();
    g.SpecialStatuses = {};
    RelationSnapshot::Hold(false);
    RootPackage.Reset();
    g.RootPackageTLAID = 0;
    g.WorkPackage.Reset();
    g.WorkPackageTLAID = 0;
    UseCasePackage.Reset();
    UseCaseTLAID = 0;
    InfoPackage.Reset();
    g.TrashPackage.Reset();
    g.TrashPackageTLAID = 0;
    if (OptionCache) OptionCache->clear();
    g.CurrentAutoIDCounter.Reset();
    // An empty connection string is taken as no open file, and the close call is skipped.
    if (!Repository().get_ConnectionString().empty()) Repository().CloseFile();
    g.RequirementIDCounter.Reset();
    g.UseCaseIDCounter.Reset();
    ProjectReference::ReleaseAtClose();
    loginUserName_.clear();
    author_.clear();
    last_.Clear();
  });
}

com::Variant TLManager::SetAuthor(const std::string& Author) {
  author_ = Author;
  TraceLog("TLManager::SetAuthor [" + Author + "]");
  return {};
}

std::string TLManager::GetLoginUserName() {
  // Without user security the name given to SetAuthor is the answer.
  if (!Globals().UserSecurityEnabled) return author_;
  return Guard(Handler{"TLManager::GetLoginUserName", &last_}, std::string(), [&] {
    // Asked once and kept until the project closes; an empty answer is asked for again on the next
    // call.
    if (loginUserName_.empty()) loginUserName_ = Repository().GetCurrentLoginUser(false);
    last_.Clear();
    TraceLog("TLManager::GetLoginUserName STATUS 1 [" + loginUserName_ + "]");
    return loginUserName_;
  });
}

}  // namespace tessaly
