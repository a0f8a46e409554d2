#pragma once
// One change to an AI app's configuration file, made so that nothing else's change is lost:
// another run of this program waits on the lock beside the file, and a change the app makes to
// its own file meanwhile is noticed just before the replacement and the edit starts over.

#include <functional>
#include <optional>
#include <string>

namespace corvane {

// Given the file's current bytes (nothing: no file), the file's new text, or nothing when it
// needs no change. May throw (InstallError) to refuse; it may be called more than once.
using ConfigChange =
    std::function<std::optional<std::string>(const std::optional<std::string>& current)>;

// Reads the file, asks `change` for the new text and writes it. A file that needs no change is
// neither locked, backed up nor rewritten. Throws InstallError or std::system_error; also
// InstallError when the file kept changing over several attempts.
void editConfigFile(const std::string& path, const ConfigChange& change);

}  // namespace corvane
