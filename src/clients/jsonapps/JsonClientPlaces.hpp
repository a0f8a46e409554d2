#pragma once
// Where the four JSON-configured apps keep their file, and what shows that each is installed.
// The places differ between macOS and Linux; the build picks the table of its own system, and
// tests can read either.

#include <string_view>

#include "clients/jsonapps/JsonClient.hpp"

namespace corvane {

enum class ClientOS { macOS, linux };

#ifdef __APPLE__
inline constexpr ClientOS BUILD_CLIENT_OS = ClientOS::macOS;
#else
inline constexpr ClientOS BUILD_CLIENT_OS = ClientOS::linux;
#endif

// The fields of the JSON app `id` ("claude-desktop", "cursor", "vscode" or "windsurf") on `os`.
// Any other id is a programming error and aborts.
JSONClient::Fields jsonClientFields(ClientOS os, std::string_view id);

}  // namespace corvane
