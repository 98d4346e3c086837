#include "engine/nrbf/Graph.h"

#include <bit>
#include <stdexcept>

namespace engine::nrbf {

Primitive Primitive::Boolean(bool value) {
    return {PrimitiveType::Boolean, value ? 1u : 0u, {}};
}
Primitive Primitive::Byte(std::uint8_t value) {
    return {PrimitiveType::Byte, value, {}};
}
Primitive Primitive::Int16(std::int16_t value) {
    return {PrimitiveType::Int16, static_cast<std::uint16_t>(value), {}};
}
Primitive Primitive::Int32(std::int32_t value) {
    return {PrimitiveType::Int32, static_cast<std::uint32_t>(value), {}};
}
Primitive Primitive::Int64(std::int64_t value) {
    return {PrimitiveType::Int64, static_cast<std::uint64_t>(value), {}};
}
Primitive Primitive::Double(double value) {
    return {PrimitiveType::Double, std::bit_cast<std::uint64_t>(value), {}};
}
Primitive Primitive::Single(float value) {
    return {PrimitiveType::Single, std::bit_cast<std::uint32_t>(value), {}};
}
Primitive Primitive::Char(char32_t codePoint) {
    return {PrimitiveType::Char, codePoint, {}};
}
Primitive Primitive::Decimal(std::string text) {
    return {PrimitiveType::Decimal, 0, std::move(text)};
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

const Value* ClassObject::Member(std::string_view memberName) const {
    if (!info) return nullptr;
    for (std::size_t i = 0; i < info->memberNames.size() && i < members.size(); ++i) {
        if (info->memberNames[i] == memberName) return &members[i];
    }
    return nullptr;
}

Object& Graph::Add(std::int32_t id, ObjectBody body) {
    if (id == 0) throw std::invalid_argument("object id 0 is not allowed");
    auto [it, inserted] = index_.emplace(id, objects_.size());
    if (!inserted) throw std::invalid_argument("object id " + std::to_string(id) + " is taken");
    Object& object = objects_.emplace_back();
    object.id = id;
    object.body = std::move(body);
    return object;
}

const Object* Graph::Find(std::int32_t id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &objects_[it->second];
}

Object* Graph::Find(std::int32_t id) {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &objects_[it->second];
}

}  // namespace engine::nrbf
