// The in-process server module Tessaly: its creatable classes and the platform's entry points.
#include "attached/commentitem.h"
#include "attached/fileitem.h"
#include "attached/member.h"
#include "attached/memberitem.h"
#include "attached/reference.h"
#include "attached/templateitem.h"
#include "attached/term.h"
#include "attached/testitem.h"
#include "elementlist/elementlist.h"
#include "history/requirementlog.h"
#include "history/requirementloglist.h"
#include "idcounter/autoidcounter.h"
#include "idcounter/autoidschemes.h"
#include "idcounter/idmapper.h"
#include "lock/lockitemlist.h"
#include "manager/tlmanager.h"
#include "modelitems/item.h"
#include "modelitems/itemlist.h"
#include "package/package.h"
#include "platform/com/server.h"
#include "refdata/multilanguagesettings.h"
#include "refdata/optionvalue.h"
#include "refdata/refinfo.h"
#include "refdata/stringlist.h"
#include "refdata/tlacollection.h"
#include "requirement/requirement.h"
#include "richtext/requirementtxdata.h"
#include "services/counter.h"
#include "usecase/usecase.h"
#include "usecase/usecaselist.h"

// Each entry ties a class ID and a ProgID to a description and to the function that creates the
// object. The entry is what links the two identifiers to the class, so all of its parts must name
// the same one: with the function of another class, a client asking for a TermList, say, would be
// given a different object. List classes and their items have separate entries, such as TestItem
// and TestItemList, so both can be created on their own. A new creatable class needs its header
// included above and an entry here.
VALDO_COM_SERVER({tessaly::CLSID_TLManager, tessaly::kProgIdTLManager, "Dorvane data-access manager",
                  &valdo::com::CreateComObject<tessaly::TLManager>},
                 {tessaly::CLSID_StringList, tessaly::kProgIdStringList, "List of texts",
                  &valdo::com::CreateComObject<tessaly::StringList>},
                 {tessaly::CLSID_TLACollection, tessaly::kProgIdTLACollection, "List of objects",
                  &valdo::com::CreateComObject<tessaly::TLACollection>},
                 {tessaly::CLSID_OptionValue, tessaly::kProgIdOptionValue, "Project option",
                  &valdo::com::CreateComObject<tessaly::OptionValue>},
                 {tessaly::CLSID_RefInfo, tessaly::kProgIdRefInfo, "Reference data of a project",
                  &valdo::com::CreateComObject<tessaly::RefInfo>},
                 {tessaly::CLSID_RequirementType, tessaly::kProgIdRequirementType, "Requirement type",
                  &valdo::com::CreateComObject<tessaly::RequirementType>},
                 {tessaly::CLSID_RequirementStatus, tessaly::kProgIdRequirementStatus, "Requirement status",
                  &valdo::com::CreateComObject<tessaly::RequirementStatus>},
                 {tessaly::CLSID_RequirementCategory, tessaly::kProgIdRequirementCategory, "Requirement category",
                  &valdo::com::CreateComObject<tessaly::RequirementCategory>},
                 {tessaly::CLSID_MultiLanguageSettings, tessaly::kProgIdMultiLanguageSettings,
                  "Translation settings of a project", &valdo::com::CreateComObject<tessaly::MultiLanguageSettings>},
                 {tessaly::CLSID_Package, tessaly::kProgIdPackage, "Package of the requirements tree",
                  &valdo::com::CreateComObject<tessaly::Package>},
                 {tessaly::CLSID_Requirement, tessaly::kProgIdRequirement, "Requirement",
                  &valdo::com::CreateComObject<tessaly::Requirement>},
                 {tessaly::CLSID_ElementList, tessaly::kProgIdElementList, "Child list of a package or requirement",
                  &valdo::com::CreateComObject<tessaly::ElementList>},
                 {tessaly::CLSID_UseCase, tessaly::kProgIdUseCase, "Use case",
                  &valdo::com::CreateComObject<tessaly::UseCase>},
                 {tessaly::CLSID_UseCaseList, tessaly::kProgIdUseCaseList, "Use-case list of a package",
                  &valdo::com::CreateComObject<tessaly::UseCaseList>},
                 {tessaly::CLSID_LockItemList, tessaly::kProgIdLockItemList, "User locks of a project",
                  &valdo::com::CreateComObject<tessaly::LockItemList>},
                 {tessaly::CLSID_LockItem, tessaly::kProgIdLockItem, "User lock of one item",
                  &valdo::com::CreateComObject<tessaly::LockItem>},
                 {tessaly::CLSID_TestItem, tessaly::kProgIdTestItem, "Test item of a requirement",
                  &valdo::com::CreateComObject<tessaly::TestItem>},
                 {tessaly::CLSID_TestItemList, tessaly::kProgIdTestItemList, "Test items of a requirement",
                  &valdo::com::CreateComObject<tessaly::TestItemList>},
                 {tessaly::CLSID_MemberItem, tessaly::kProgIdMemberItem, "Member assignment of a requirement",
                  &valdo::com::CreateComObject<tessaly::MemberItem>},
                 {tessaly::CLSID_MemberItemList, tessaly::kProgIdMemberItemList, "Member assignments of a requirement",
                  &valdo::com::CreateComObject<tessaly::MemberItemList>},
                 {tessaly::CLSID_CommentItem, tessaly::kProgIdCommentItem, "Comment of a requirement",
                  &valdo::com::CreateComObject<tessaly::CommentItem>},
                 {tessaly::CLSID_CommentItemList, tessaly::kProgIdCommentItemList, "Comments of a requirement",
                  &valdo::com::CreateComObject<tessaly::CommentItemList>},
                 {tessaly::CLSID_Reference, tessaly::kProgIdReference, "Reference of a requirement",
                  &valdo::com::CreateComObject<tessaly::Reference>},
                 {tessaly::CLSID_ReferenceList, tessaly::kProgIdReferenceList, "References of a requirement",
                  &valdo::com::CreateComObject<tessaly::ReferenceList>},
                 {tessaly::CLSID_FileItem, tessaly::kProgIdFileItem, "File link of a requirement",
                  &valdo::com::CreateComObject<tessaly::FileItem>},
                 {tessaly::CLSID_FileItemList, tessaly::kProgIdFileItemList, "File links of a requirement",
                  &valdo::com::CreateComObject<tessaly::FileItemList>},
                 {tessaly::CLSID_Term, tessaly::kProgIdTerm, "Glossary term",
                  &valdo::com::CreateComObject<tessaly::Term>},
                 {tessaly::CLSID_TermList, tessaly::kProgIdTermList, "Glossary of a project",
                  &valdo::com::CreateComObject<tessaly::TermList>},
                 {tessaly::CLSID_Member, tessaly::kProgIdMember, "Project member",
                  &valdo::com::CreateComObject<tessaly::Member>},
                 {tessaly::CLSID_MemberList, tessaly::kProgIdMemberList, "Members of a project",
                  &valdo::com::CreateComObject<tessaly::MemberList>},
                 {tessaly::CLSID_TemplateItem, tessaly::kProgIdTemplateItem, "List template",
                  &valdo::com::CreateComObject<tessaly::TemplateItem>},
                 {tessaly::CLSID_TemplateItemList, tessaly::kProgIdTemplateItemList, "List templates of a project",
                  &valdo::com::CreateComObject<tessaly::TemplateItemList>},
                 {tessaly::CLSID_Item, tessaly::kProgIdItem, "Model item",
                  &valdo::com::CreateComObject<tessaly::Item>},
                 {tessaly::CLSID_ItemList, tessaly::kProgIdItemList, "Model items of a package",
                  &valdo::com::CreateComObject<tessaly::ItemList>},
                 {tessaly::CLSID_AutoIDCounter, tessaly::kProgIdAutoIDCounter, "Requirement ID counter",
                  &valdo::com::CreateComObject<tessaly::AutoIDCounter>},
                 {tessaly::CLSID_AutoIDCounterByTL, tessaly::kProgIdAutoIDCounterByTL, "Requirement ID counter of the project",
                  &valdo::com::CreateComObject<tessaly::AutoIDCounterByTL>},
                 {tessaly::CLSID_AutoIDCounterByCategory, tessaly::kProgIdAutoIDCounterByCategory, "Requirement ID counter by category",
                  &valdo::com::CreateComObject<tessaly::AutoIDCounterByCategory>},
                 {tessaly::CLSID_AutoIDCounterByPackage, tessaly::kProgIdAutoIDCounterByPackage, "Requirement ID counter by package",
                  &valdo::com::CreateComObject<tessaly::AutoIDCounterByPackage>},
                 {tessaly::CLSID_AutoIDCounterByHierarchy, tessaly::kProgIdAutoIDCounterByHierarchy, "Requirement ID counter by hierarchy",
                  &valdo::com::CreateComObject<tessaly::AutoIDCounterByHierarchy>},
                 {tessaly::CLSID_IDMapper, tessaly::kProgIdIDMapper, "Requirement lookup by outside references",
                  &valdo::com::CreateComObject<tessaly::IDMapper>},
                 {tessaly::CLSID_RequirementLog, tessaly::kProgIdRequirementLog, "Update-log entry of a requirement",
                  &valdo::com::CreateComObject<tessaly::RequirementLog>},
                 {tessaly::CLSID_RequirementLogList, tessaly::kProgIdRequirementLogList, "Update log of a requirement",
                  &valdo::com::CreateComObject<tessaly::RequirementLogList>},
                 {tessaly::CLSID_RequirementTXData, tessaly::kProgIdRequirementTXData, "Rich texts of a requirement",
                  &valdo::com::CreateComObject<tessaly::RequirementTXData>},
                 {tessaly::CLSID_Counter, tessaly::kProgIdCounter, "Status statistics of a package subtree",
                  &valdo::com::CreateComObject<tessaly::Counter>} )
