#pragma once
// Raised when a stored piece cannot be converted to its field's type (an integer or a date-time
// that is not one). Ends the command that was reading; the application shows it and keeps running.

#include <stdexcept>
#include <string>

namespace velmora {

class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace velmora
