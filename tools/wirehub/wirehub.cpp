// Stand-in for the lobby's network link library. The panel only requires
// that a module called Wirehub.dll is loaded in the process; hosts and
// tests load this one, which answers one question: its version.
#include <cstdint>

// 1.0 as major version in the high word, minor in the low word.
extern "C" uint32_t WirehubVersion() { return 0x00010000; }
