#pragma once
// Random (version 4) UUIDs, for names nobody else can predict.

#include <string>

namespace corvane {

// A fresh version-4 UUID in its standard upper-case text form,
// "XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX". The bytes come from the system's entropy source,
// never from a seeded generator, so the name cannot be guessed ahead of time.
std::string randomUuid();

}  // namespace corvane
