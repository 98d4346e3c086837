/*
 * Holds the object model of a stream: primitives packed into two 64-bit words, and a Graph that
 * finds objects by id. Graph::Add appends to one vector and records the position in a dense table
 * or a hash map; IndexOf consults both, and the two Find overloads build on it. Decimal and
 * DecimalText convert between text and the packed decimal form.
 */
#include "engine/nrbf/Graph.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace engine::nrbf {

Primitive Primitive::Boolean(bool value) {
    return {PrimitiveType::Boolean, value ? 1u : 0u, 0};
}
Primitive Primitive::Byte(std::uint8_t value) {
    return {PrimitiveType::Byte, value, 0};
}
Primitive Primitive::Int16(std::int16_t value) {
    // Going through the unsigned type of the same width keeps the upper bits zero: -1 becomes
    // 0xffff, not 64 set bits. A value built here thus equals one assembled from two stream bytes.
    return {PrimitiveType::Int16, static_cast<std::uint16_t>(value), 0};
}
Primitive Primitive::Int32(std::int32_t value) {
    return {PrimitiveType::Int32, static_cast<std::uint32_t>(value), 0};
}
Primitive Primitive::Int64(std::int64_t value) {
    return {PrimitiveType::Int64, static_cast<std::uint64_t>(value), 0};
}
Primitive Primitive::Double(double value) {
    return {PrimitiveType::Double, std::bit_cast<std::uint64_t>(value), 0};
}
Primitive Primitive::Single(float value) {
    return {PrimitiveType::Single, std::bit_cast<std::uint32_t>(value), 0};
}
Primitive Primitive::Char(char32_t codePoint) {
    return {PrimitiveType::Char, codePoint, 0};
}
std::optional<Primitive> Primitive::Decimal(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    // When there is no point, npos makes substr take the whole text.
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Digits are required before the point and, if there is one, after it, so "", "-", ".5" and
    // "5." are all refused.
    if (whole.empty() || (point != std::string_view::npos && fraction.empty()) ||
        fraction.size() > 28) {
        return std::nullopt;
    }
    constexpr unsigned __int128 kLimit = static_cast<unsigned __int128>(1) << 96;
    unsigned __int128 magnitude = 0;
    for (std::string_view part : {whole, fraction}) {
        for (char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            // The magnitude is below 2^96 before this step, so ten times it plus 9 still fits 128
            // bits and the limit test sees the true value. Both parts run into one number: "12.50"
            // gives 1250.
            magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
            if (magnitude >= kLimit) return std::nullopt;
        }
    }
    Primitive value;
    value.type = PrimitiveType::Decimal;
    value.bits = static_cast<std::uint64_t>(magnitude);
    // Packs the top 32 magnitude bits, the scale and the sign. For "-12.50", bits is 1250 and high
    // has 2 at bit 32 plus bit 63.
    value.high = static_cast<std::uint64_t>(magnitude >> 64) |
                 (static_cast<std::uint64_t>(fraction.size()) << 32) |
                 (negative ? std::uint64_t{1} << 63 : 0);
    return value;
}

std::optional<bool> Primitive::AsBoolean() const {
    if (type != PrimitiveType::Boolean) return std::nullopt;
    return bits != 0;
}
std::optional<std::int32_t> Primitive::AsInt32() const {
    if (type != PrimitiveType::Int32) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}
std::optional<std::int64_t> Primitive::AsInt64() const {
    if (type != PrimitiveType::Int64) return std::nullopt;
    return static_cast<std::int64_t>(bits);
}
std::optional<double> Primitive::AsDouble() const {
    if (type != PrimitiveType::Double) return std::nullopt;
    return std::bit_cast<double>(bits);
}

std::string Primitive::DecimalText() const {
    unsigned __int128 magnitude = (static_cast<unsigned __int128>(high & 0xffffffffu) << 64) | bits;
    const std::size_t scale = (high >> 32) & 0xff;
    std::string digits;
    // The loop runs at least once, so a zero magnitude still yields the digit "0".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    // Pads so that a digit stands before the point: magnitude 5 with scale 2 becomes "005", then
    // "0.05".
    if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    if (scale > 0) digits.insert(digits.size() - scale, 1, '.');
    if (high >> 63) digits.insert(0, 1, '-');
    return digits;
}

const Value* ClassObject::Member(std::string_view memberName) const {
    if (!info) return nullptr;
    for (std::size_t i = 0; i < info->memberNames.size() && i < members.size(); ++i) {
        if (info->memberNames[i] == memberName) return &members[i];
    }
    return nullptr;
}

Object& Graph::Add(std::int32_t id, ObjectBody body) {
    if (id == 0) throw std::invalid_argument("object id 0 is not allowed");
    if (IndexOf(id)) throw std::invalid_argument("object id " + std::to_string(id) + " is taken");
    const std::size_t position = objects_.size();
    // Ids below this bound use the table, so its size follows the object count: the first object
    // may have an id up to 63, the 101st up to 263.
    const std::size_t denseLimit = 2 * position + 64;
    if (id > 0 && static_cast<std::size_t>(id) < denseLimit) {
        if (static_cast<std::size_t>(id) >= dense_.size()) {
            dense_.resize(
                std::max<std::size_t>(static_cast<std::size_t>(id) + 1, 2 * dense_.size()), 0);
        }
        // Stored one higher than the position, because 0 marks an unused slot.
        dense_[static_cast<std::size_t>(id)] = static_cast<std::uint32_t>(position + 1);
    } else {
        sparse_.emplace(id, position);
    }
    Object& object = objects_.emplace_back();
    object.id = id;
    object.body = std::move(body);
    return object;
}

std::optional<std::size_t> Graph::IndexOf(std::int32_t id) const {
    // An empty slot is not yet an answer. Id 100 added first goes to the map, and the table may
    // later grow past 100 with that slot still 0, so the lookup falls through to the map.
    if (id > 0 && static_cast<std::size_t>(id) < dense_.size() &&
        dense_[static_cast<std::size_t>(id)] != 0) {
        return dense_[static_cast<std::size_t>(id)] - 1;
    }
    if (sparse_.empty()) return std::nullopt;
    auto it = sparse_.find(id);
    if (it == sparse_.end()) return std::nullopt;
    return it->second;
}

const Object* Graph::Find(std::int32_t id) const {
    const std::optional<std::size_t> index = IndexOf(id);
    return index ? &objects_[*index] : nullptr;
}

Object* Graph::Find(std::int32_t id) {
    const std::optional<std::size_t> index = IndexOf(id);
    return index ? &objects_[*index] : nullptr;
}

void Graph::Reserve(std::size_t count) {
    objects_.reserve(count);
}

}  // namespace engine::nrbf
