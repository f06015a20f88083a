// Every call that the host makes into the panel (the exports and the slots
// of the panel interface) runs through HostCall: the host is not built to
// receive C++ exceptions, so whatever a call throws (the engine's memory
// exception, an allocation failure) ends here and the host receives the
// call's failure value instead. The data manager's operations use the same
// boundary.
#pragma once

#include "gamelist/host_call.h"

using gamelist::HostCall;
