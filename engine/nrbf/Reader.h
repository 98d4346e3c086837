#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "engine/nrbf/Graph.h"

namespace engine::nrbf {

/// Thrown by Read for data it cannot read as a stream. what() reads
/// "<problem> in <record> record at offset N" (or "<problem> at offset N" outside a record),
/// where N is the offset of the record's first byte.
class ReadError : public std::runtime_error {
public:
    ReadError(std::string problem, std::optional<std::uint8_t> recordType, std::size_t offset);

    /// The problem without the record and offset.
    const std::string& Problem() const { return problem_; }
    /// The leading byte of the record being read, if any.
    std::optional<std::uint8_t> Record() const { return recordType_; }
    std::size_t Offset() const { return offset_; }

private:
    std::string problem_;
    std::optional<std::uint8_t> recordType_;
    std::size_t offset_;
};

/// Bounds on what one stream may make the reader hold, beyond what its bytes pay for.
struct ReadLimits {
    /// Array elements over all arrays of the stream. Null runs make a few bytes stand for
    /// millions of elements; this keeps such a stream from allocating without bound.
    std::size_t maxArrayElements = std::size_t{1} << 20;
    /// Objects of the stream. Each costs far more to hold than the few bytes of its record.
    std::size_t maxObjects = std::size_t{1} << 16;
    /// Member declarations of class records plus member values of class objects, over the
    /// stream; a short ClassWithId record stands for every member of its metadata.
    std::size_t maxMembers = std::size_t{1} << 16;
};

/// Reads one stream, from its header to its MessageEnd record; bytes after MessageEnd are not
/// looked at. Accepts records in any order the format allows: objects and libraries anywhere
/// before MessageEnd, forward references, any object ids, class and array records written in
/// place of member values. Class records must carry member types (ClassWithMembers and
/// SystemClassWithMembers are refused), and remoting records (MethodCall, MethodReturn) are
/// refused. Every reference must name an object of the stream and the header's root must be one.
/// Throws ReadError, also when memory runs out; never reads past `data` and allocates at most
/// in proportion to its size and `limits`.
Graph Read(std::span<const std::uint8_t> data, const ReadLimits& limits = {});

}  // namespace engine::nrbf
