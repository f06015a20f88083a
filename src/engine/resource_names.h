// Names of engine resources: a name space, a dot and a name, both made of
// the 84 characters of the name character table (space, digits, ASCII
// letters and ! # $ % & ( ) + , - ; = @ [ ] ^ _ ` { } ~). Everything else is
// forbidden, the dot included, so the dot can only separate the two parts
// and names stay plain ASCII.
#pragma once

namespace VRN {

// The name space of names given without one.
constexpr const char* GLOBAL_NAME_SPACE = "_GLOBAL";

// Whether the character may appear in a name space or a name.
bool IsNameCharacter(char c);

// Whether every character of text may appear in a name (an empty text
// passes).
bool IsNameText(const char* text);

// Writes the qualified form of name to out (PATH_BUFFER_SIZE bytes): a name
// without a dot gets "_GLOBAL." in front, a name with one dot stays as it
// is. Returns 0 for a missing or empty name, a name that starts with a dot,
// one with two or more dots or a forbidden character, and a result longer
// than 259 characters; else 1.
int QualifyName(char* out, const char* name);

}  // namespace VRN
