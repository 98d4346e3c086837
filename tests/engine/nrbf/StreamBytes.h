/*
 * Assembles serialized test streams in memory through chained calls. Each writing method appends
 * to one shared byte vector and returns the builder, so bytes land in call order. The basic calls
 * write single values, and the record helpers put a type byte in front of the fields they add.
 * Ids, counts and record order are taken as given, so the test must supply whatever consistency it
 * wants.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/nrbf/Types.h"

namespace engine::nrbf::test {

// Builds streams byte by byte, so tests can write record orders and damage that no writer
// produces.
class StreamBytes {
public:
    StreamBytes& U8(std::uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }
    StreamBytes& Record(RecordType type) { return U8(static_cast<std::uint8_t>(type)); }
    StreamBytes& I32(std::int32_t value) {
        // The low byte goes first. Shifting the unsigned form keeps negative values plain: -1
        // becomes four 0xFF bytes.
        for (int i = 0; i < 4; ++i)
            U8(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
        return *this;
    }
    // A length-prefixed string with a 7-bit variable-length length.
    StreamBytes& Str(std::string_view text) {
        auto length = static_cast<std::uint32_t>(text.size());
        // Seven bits go out per byte, lowest group first, with the high bit set while more follow.
        // A length of 200 gives 0xC8 then 0x01, and an empty text gives a single 0.
        while (length >= 0x80) {
            U8(static_cast<std::uint8_t>(length | 0x80));
            length >>= 7;
        }
        U8(static_cast<std::uint8_t>(length));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    StreamBytes& Raw(std::initializer_list<std::uint8_t> values) {
        bytes_.insert(bytes_.end(), values);
        return *this;
    }

    StreamBytes& Header(std::int32_t rootId) {
        return Record(RecordType::SerializedStreamHeader).I32(rootId).I32(-1).I32(1).I32(0);
    }
    StreamBytes& Library(std::int32_t id, std::string_view name) {
        return Record(RecordType::BinaryLibrary).I32(id).Str(name);
    }
    StreamBytes& String(std::int32_t id, std::string_view text) {
        return Record(RecordType::BinaryObjectString).I32(id).Str(text);
    }
    StreamBytes& Ref(std::int32_t id) { return Record(RecordType::MemberReference).I32(id); }
    StreamBytes& Null() { return Record(RecordType::ObjectNull); }
    StreamBytes& End() { return Record(RecordType::MessageEnd); }

    // A ClassWithMembersAndTypes whose members are all Primitive Int32.
    StreamBytes& IntClass(std::int32_t id, std::string_view name,
                          std::initializer_list<std::string_view> members, std::int32_t libraryId) {
        Record(RecordType::ClassWithMembersAndTypes)
            .I32(id)
            .Str(name)
            .I32(static_cast<std::int32_t>(members.size()));
        for (std::string_view member : members) Str(member);
        // Names, kinds and primitive types go out as three separate runs, not member by member.
        // The member values are left for the caller to append after the library id.
        for (std::size_t i = 0; i < members.size(); ++i) U8(0);
        for (std::size_t i = 0; i < members.size(); ++i)
            U8(static_cast<std::uint8_t>(PrimitiveType::Int32));
        return I32(libraryId);
    }

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace engine::nrbf::test
