// The panel's engine skin: the resource list Skins\GameList\Index.xml and the
// files it names, shipped loose or packed into the password-protected pack
// Skins\GameList.skin. Loading it is the panel framework's resource hook.
#pragma once

// The pack's password; the pack is built, attached and read with it.
constexpr const char* SKIN_PACK_PASSWORD = "kimqziggdjrg";

// Builds the pack from the loose folder when it is missing, reads the
// resource list from the pack (from the loose folder when the pack cannot be
// attached), loads every listed resource and closes the pack again, which
// stays in the engine's search list. Both paths are taken against the
// engine working directory. Once this succeeded it does nothing more for the
// rest of the process and answers true; a failure logs one line, returns
// false and leaves the next call to try again.
bool LoadSkinResources();
