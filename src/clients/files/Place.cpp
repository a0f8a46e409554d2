#include "clients/files/Place.hpp"

#include "clients/files/Home.hpp"

namespace corvane {

std::string resolvePlace(const Place& place) {
  switch (place.base) {
    case Place::Base::home: return joinPath(Home::path(), place.path);
    case Place::Base::configDirectory: return joinPath(Home::configDirectory(), place.path);
    case Place::Base::absolute: return place.path;
  }
  return place.path;
}

}  // namespace corvane
