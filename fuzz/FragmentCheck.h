// Properties every printed fragment must have, whatever document it came from: only the
// writer's own elements, attributes and CSS declarations, no comments, no control
// characters, picture sources that name the pictures saved beside it.
#pragma once

#include <set>
#include <string>
#include <string_view>

// Answers an empty string when the fragment holds only markup the writer produces, or a
// description of the first thing that it does not. sources receives the src values of
// the img elements.
std::string CheckFragment(std::string_view html, std::set<std::string>* sources = nullptr);

// The same for the text of one style attribute (entity references already decoded).
std::string CheckStyle(std::string_view css);

// Decodes the character references of an attribute value the way a browser does before
// the value is used (numeric ones with or without the semicolon, and the named ones
// that stand for markup characters).
std::string DecodeAttributeValue(std::string_view value);
