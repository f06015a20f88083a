// Reading packed game-list files for the verbs, with an error that says
// what is wrong with a file the panel would silently refuse.
#pragma once

#include <string>

class TiXmlDocument;

// The GBK text held by the packed file at path. False with a one-line
// UTF-8 `error`: the file cannot be read, is shorter than its header, or
// its body does not inflate to the length its header gives.
bool ReadPackedText(const std::string& path, std::string* text, std::string* error);

// Reads the packed file into `document` with the panel's own reader. False
// with `error` as above, or naming the line of an XML error.
bool ReadPackedDocument(const std::string& path, TiXmlDocument* document, std::string* error);
