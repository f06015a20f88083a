// The program of an installed game in the sample lobby. The panel only
// looks for it (and takes its icon); started by hand it says what it is.
#include <cstdio>

int main() {
  std::puts("A game installed in the sample lobby: the lobby starts it, the panel only checks it is here.");
  return 0;
}
