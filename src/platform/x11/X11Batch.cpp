#include "platform/x11/X11Batch.hpp"

#include <X11/Xlib-xcb.h>
#include <X11/extensions/XRes.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

namespace corvane::x11 {
namespace {

// xcb hands out replies and errors allocated with malloc.
template <typename T>
using Owned = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Owned<T> owned(T* p) {
  return Owned<T>(p, &std::free);
}

xcb_connection_t* xcbOf(X11Connection& x) {
  Display* d = x.display();
  return d ? XGetXCBConnection(d) : nullptr;
}

// A connection xcb found broken is lost for Xlib too: a sync makes Xlib notice, so the
// connection counts as lost from here on.
bool stillConnected(X11Connection& x, xcb_connection_t* c) {
  if (xcb_connection_has_error(c) == 0) return true;
  x.ping();
  return false;
}

// Pids of the X-Resource client-id query for `specs`, by the client's id base; none when the
// query failed.
std::optional<std::map<XID, Pid>> queryPids(X11Connection& x, std::vector<XResClientIdSpec>& specs) {
  std::map<XID, Pid> pids;
  Display* d = x.display();
  if (!d || !x.hasXRes) return std::nullopt;
  long count = 0;
  XResClientIdValue* values = nullptr;
  x.clearErrors();
  const Status status =
      XResQueryClientIds(d, static_cast<long>(specs.size()), specs.data(), &count, &values);
  const bool answered = status == Success && x.syncOk();
  for (long i = 0; answered && i < count; ++i) {
    const pid_t pid = XResGetClientPid(&values[i]);
    if (pid > 0) pids[values[i].spec.client] = pid;
  }
  if (values) XResClientIdsDestroy(count, values);
  if (!answered) return std::nullopt;
  return pids;
}

}  // namespace

std::optional<WindowGeometry> windowGeometry(X11Connection& x, Window window) {
  xcb_connection_t* c = xcbOf(x);
  if (!c) return std::nullopt;
  const auto w = static_cast<xcb_window_t>(window);
  const auto geometryCookie = xcb_get_geometry(c, w);
  const auto placeCookie = xcb_translate_coordinates(c, w, static_cast<xcb_window_t>(x.root()), 0, 0);
  xcb_generic_error_t* geometryError = nullptr;
  xcb_generic_error_t* placeError = nullptr;
  const auto geometry = owned(xcb_get_geometry_reply(c, geometryCookie, &geometryError));
  const auto place = owned(xcb_translate_coordinates_reply(c, placeCookie, &placeError));
  const auto errors = std::pair(owned(geometryError), owned(placeError));
  if (!geometry || !place) {
    stillConnected(x, c);
    return std::nullopt;
  }
  return WindowGeometry{place->dst_x, place->dst_y, geometry->width, geometry->height};
}

std::vector<PropertyReply> readProperties(X11Connection& x, const std::vector<PropertyRead>& reads) {
  xcb_connection_t* c = xcbOf(x);
  if (!c) return {};
  std::vector<xcb_get_property_cookie_t> cookies;
  cookies.reserve(reads.size());
  for (const PropertyRead& r : reads) {
    cookies.push_back(xcb_get_property(c, 0, static_cast<xcb_window_t>(r.window),
                                       static_cast<xcb_atom_t>(r.name), XCB_GET_PROPERTY_TYPE_ANY,
                                       0, static_cast<std::uint32_t>(r.maxItems)));
  }
  std::vector<PropertyReply> replies(reads.size());
  for (std::size_t i = 0; i < reads.size(); ++i) {
    xcb_generic_error_t* rawError = nullptr;
    const auto reply = owned(xcb_get_property_reply(c, cookies[i], &rawError));
    const auto error = owned(rawError);
    PropertyReply& out = replies[i];
    // Only BadWindow says the id is no window; BadAtom and the like fault the read, not it.
    if (error) out.windowExists = error->error_code != XCB_WINDOW;
    if (!reply) continue;
    out.windowExists = true;
    out.truncated = reply->bytes_after > 0;
    if (reply->type == XCB_NONE) continue;
    Property p;
    p.type = reply->type;
    p.format = reply->format;
    const int length = xcb_get_property_value_length(reply.get());
    const auto* data = static_cast<const unsigned char*>(xcb_get_property_value(reply.get()));
    if (p.format == 32) {
      const auto* values = reinterpret_cast<const std::uint32_t*>(data);
      p.items.assign(values, values + length / 4);
    } else if (p.format == 8) {
      p.bytes.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    }
    out.value = std::move(p);
  }
  if (!stillConnected(x, c)) return {};
  return replies;
}

std::vector<TreeReply> queryTrees(X11Connection& x, const std::vector<Window>& windows) {
  xcb_connection_t* c = xcbOf(x);
  if (!c) return {};
  std::vector<xcb_query_tree_cookie_t> cookies;
  cookies.reserve(windows.size());
  for (const Window w : windows) cookies.push_back(xcb_query_tree(c, static_cast<xcb_window_t>(w)));
  std::vector<TreeReply> replies(windows.size());
  for (std::size_t i = 0; i < windows.size(); ++i) {
    xcb_generic_error_t* rawError = nullptr;
    const auto reply = owned(xcb_query_tree_reply(c, cookies[i], &rawError));
    const auto error = owned(rawError);
    if (!reply) continue;
    replies[i].exists = true;
    const xcb_window_t* children = xcb_query_tree_children(reply.get());
    replies[i].children.assign(children, children + xcb_query_tree_children_length(reply.get()));
  }
  if (!stillConnected(x, c)) return {};
  return replies;
}

std::vector<std::optional<Pid>> creatorPids(X11Connection& x, const std::vector<XID>& ids) {
  std::vector<std::optional<Pid>> pids(ids.size());
  xcb_connection_t* c = xcbOf(x);
  if (!c || !x.hasXRes || ids.empty()) return pids;
  // An id's high bits name its client, the same way for every client of the server; the
  // query answers with that base, so one spec per client is enough.
  const XID clientBits = ~static_cast<XID>(xcb_get_setup(c)->resource_id_mask);
  std::vector<XResClientIdSpec> specs;
  std::set<XID> bases;
  for (const XID id : ids) {
    if (bases.insert(id & clientBits).second) specs.push_back({id & clientBits, XRES_CLIENT_ID_PID_MASK});
  }
  const auto byBase = queryPids(x, specs);
  for (std::size_t i = 0; byBase && i < ids.size(); ++i) {
    if (const auto it = byBase->find(ids[i] & clientBits); it != byBase->end()) pids[i] = it->second;
  }
  return pids;
}

std::optional<std::set<Pid>> connectedPids(X11Connection& x) {
  if (!x.display() || !x.hasXRes) return std::nullopt;
  // A spec of client 0 asks about every client.
  std::vector<XResClientIdSpec> every{{0, XRES_CLIENT_ID_PID_MASK}};
  const auto byBase = queryPids(x, every);
  if (!byBase) return std::nullopt;
  std::set<Pid> pids;
  for (const auto& [base, pid] : *byBase) pids.insert(pid);
  return pids;
}

}  // namespace corvane::x11
