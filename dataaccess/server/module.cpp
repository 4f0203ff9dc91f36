// The in-process server module Tessaly: its creatable classes and the platform's entry points.
#include "manager/tlmanager.h"
#include "platform/com/server.h"
#include "refdata/optionvalue.h"
#include "refdata/stringlist.h"
#include "refdata/tlacollection.h"

VALDO_COM_SERVER({tessaly::CLSID_TLManager, tessaly::kProgIdTLManager, "Dorvane data-access manager",
                  &valdo::com::CreateComObject<tessaly::TLManager>},
                 {tessaly::CLSID_StringList, tessaly::kProgIdStringList, "List of texts",
                  &valdo::com::CreateComObject<tessaly::StringList>},
                 {tessaly::CLSID_TLACollection, tessaly::kProgIdTLACollection, "List of objects",
                  &valdo::com::CreateComObject<tessaly::TLACollection>},
                 {tessaly::CLSID_OptionValue, tessaly::kProgIdOptionValue, "Project option",
                  &valdo::com::CreateComObject<tessaly::OptionValue>}, )
