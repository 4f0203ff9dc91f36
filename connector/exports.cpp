// The two exports of the connector library, bound by name by the data-access library.
#include "connector.h"

extern "C" VALDO_EXPORT valdo::com::IDispatch* ConnectRepository() { return quillet::ConnectRepository(); }

extern "C" VALDO_EXPORT int32_t CloseRepository() { return quillet::CloseRepository(); }
