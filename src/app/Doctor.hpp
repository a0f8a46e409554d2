#pragma once

namespace corvane {

// Prints the permission report; returns the exit status.
int doctor();

}  // namespace corvane
