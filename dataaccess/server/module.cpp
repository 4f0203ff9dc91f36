// The in-process server module Tessaly: its creatable classes and the platform's entry points.
#include "elementlist/elementlist.h"
#include "lock/lockitemlist.h"
#include "manager/tlmanager.h"
#include "package/package.h"
#include "platform/com/server.h"
#include "refdata/multilanguagesettings.h"
#include "refdata/optionvalue.h"
#include "refdata/refinfo.h"
#include "refdata/stringlist.h"
#include "refdata/tlacollection.h"
#include "requirement/requirement.h"
#include "usecase/usecase.h"
#include "usecase/usecaselist.h"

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
                  &valdo::com::CreateComObject<tessaly::LockItem>}, )
