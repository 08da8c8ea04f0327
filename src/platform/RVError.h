// The exception the document classes raise, with fixed English messages.
// Defined at the bottom layer so the HTML helpers and the model share one class.
#pragma once

#include <stdexcept>

class ERichDocError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
