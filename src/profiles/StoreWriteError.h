#pragma once
// Raised when a folder or file of the profile store cannot be created, written or removed. It ends
// the command in progress; the main window shows its text and the program keeps running.

#include <stdexcept>
#include <string>

namespace velmora {

class StoreWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace velmora
