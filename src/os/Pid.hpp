#pragma once

namespace corvane {

using Pid = int;  // a process id: signed 32-bit on every system we serve

}  // namespace corvane
