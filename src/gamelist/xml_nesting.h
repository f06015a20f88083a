// A check of how deep TinyXML would nest the elements of a text, made
// before the text is parsed. TinyXML recurses once per element level while
// parsing (and again while copying and freeing a document), so a hostile
// text nested a million levels deep would overflow the stack inside it.
//
// The check walks the text without recursion, the way TinyXML's parser
// reads it: the same markup boundaries, the same entity and character
// steps (UTF-8 sequences and numeric references can step over markup), the
// same choice of encoding from a byte-order mark or the first declaration.
// So every element TinyXML would enter is counted. Past the point where
// TinyXML would stop with an error the check may count elements TinyXML
// never reaches; it then refuses only texts that fail to parse anyway.
#pragma once

// True when no element of the text would sit deeper than maxDepth levels
// (the root element is level 1).
bool XmlNestingWithin(const char* text, int maxDepth);
