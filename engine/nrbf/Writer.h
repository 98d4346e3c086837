#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "engine/nrbf/Graph.h"

namespace engine::nrbf {

/// Thrown by Write for a graph that cannot be written as it stands (a reference to a missing
/// object or library, a value that does not fit its member type). The graph is the caller's
/// code, so this is a programming error, not a data error.
class WriteError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// Writes the objects reachable from `graph.rootId` as one stream, in the order and form the
/// class library's binary serializer uses:
/// - header (root id 1, the graph's header id, version 1.0), MessageEnd last;
/// - the root first, then every other object in the order it was first referenced;
/// - object and library ids renumbered from 1 in the order the writer first meets them, a
///   library when its first class record is written, just before that record;
/// - a class whose metadata was written before becomes a ClassWithId record;
/// - a string is written in place where it is first met, every later use and every other
///   object as a MemberReference (objects are shared by id, so an object used twice is written
///   once);
/// - runs of null elements as ObjectNull (1), ObjectNullMultiple256 (2 to 255) or
///   ObjectNullMultiple (256 or more).
/// Objects the root does not reach are left out.
std::vector<std::uint8_t> Write(const Graph& graph);

/// As above, appending to `out`, so a caller that writes often can keep one buffer.
void WriteTo(const Graph& graph, std::vector<std::uint8_t>& out);

}  // namespace engine::nrbf
