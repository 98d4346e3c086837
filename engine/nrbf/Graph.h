#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/nrbf/Types.h"

namespace engine::nrbf {

/// One primitive value as the stream stores it; plain data, cheap to copy. Integers, Boolean,
/// TimeSpan and DateTime keep their little-endian bits in `bits`; Single and Double keep their
/// IEEE bit patterns; Char keeps its Unicode code point. Decimal keeps the value as the class
/// library's decimal type holds it: a 96-bit magnitude (the low 64 bits in `bits`, the rest in
/// bits 0-31 of `high`), a scale of 0 to 28 (bits 32-39 of `high`) and a sign (bit 63 of `high`).
struct Primitive {
    PrimitiveType type = PrimitiveType::None;
    std::uint64_t bits = 0;
    std::uint64_t high = 0;

    /// Builders for the common types; each sets `type` and the bits.
    static Primitive Boolean(bool value);
    static Primitive Byte(std::uint8_t value);
    static Primitive Int16(std::int16_t value);
    static Primitive Int32(std::int32_t value);
    static Primitive Int64(std::int64_t value);
    static Primitive Double(double value);
    static Primitive Single(float value);
    static Primitive Char(char32_t codePoint);
    /// A Decimal from the text the stream carries ("-12.50"): an optional minus, digits, and
    /// optionally a point and more digits. None when the text is not of that form or the value
    /// does not fit the decimal type (at most 2^96 - 1 and 28 digits after the point).
    static std::optional<Primitive> Decimal(std::string_view text);

    /// Reading back; each is none when `type` is another type.
    std::optional<bool> AsBoolean() const;
    std::optional<std::int32_t> AsInt32() const;
    std::optional<std::int64_t> AsInt64() const;
    std::optional<double> AsDouble() const;
    /// The text form of a Decimal, as the stream carries it.
    std::string DecimalText() const;

    friend bool operator==(const Primitive&, const Primitive&) = default;
};

/// A member or element written as ObjectNull (or as one slot of a null run).
struct NullValue {
    friend bool operator==(const NullValue&, const NullValue&) = default;
};

/// A member or element that stands for the object with this id, whether the stream wrote that
/// object in place or elsewhere and referred to it with a MemberReference.
struct Reference {
    /// The id of an object in the same graph.
    std::int32_t id = 0;
    friend bool operator==(const Reference&, const Reference&) = default;
};

/// The value of one class member or one array element.
using Value = std::variant<NullValue, Primitive, Reference>;

/// The declared type of a class member or of a BinaryArray's elements.
struct MemberType {
    /// What kind of value the member holds.
    BinaryType binaryType = BinaryType::Object;
    /// For Primitive and PrimitiveArray.
    PrimitiveType primitiveType = PrimitiveType::None;
    /// For SystemClass and Class.
    std::string className;
    /// For Class: the id of the library in `Graph::libraries`.
    std::int32_t libraryId = 0;

    friend bool operator==(const MemberType&, const MemberType&) = default;
};

/// The metadata of a class record, shared by every object that a ClassWithId ties to it.
struct ClassInfo {
    /// The class name as the stream spells it, namespace and type arguments included.
    std::string name;
    /// None for a system class (no library record).
    std::optional<std::int32_t> libraryId;
    /// Member names and types, in member order; the two have one entry per member.
    std::vector<std::string> memberNames;
    std::vector<MemberType> memberTypes;

    friend bool operator==(const ClassInfo&, const ClassInfo&) = default;
};

/// An instance of a class: its metadata and one value per member, in member order.
struct ClassObject {
    /// Shared by every object of the class; never null in a graph the reader made.
    std::shared_ptr<const ClassInfo> info;
    /// One value per member of `info`, in member order.
    std::vector<Value> members;

    /// The value of the member with this name, or null when the class has no such member.
    const Value* Member(std::string_view memberName) const;
};

/// A BinaryObjectString: UTF-8 bytes, kept as they were read.
struct StringObject {
    /// The bytes of the string.
    std::string value;
};

/// An ArraySinglePrimitive: every element of one primitive type.
struct PrimitiveArray {
    PrimitiveType elementType = PrimitiveType::Int32;
    /// Each of type `elementType`.
    std::vector<Primitive> values;
};

/// An ArraySingleObject (element type Object) or ArraySingleString (element type String).
struct SingleArray {
    /// True for ArraySingleString, whose elements are strings or null.
    bool ofStrings = false;
    std::vector<Value> elements;
};

/// A BinaryArray of any shape; elements are stored in row-major order.
struct BinaryArray {
    BinaryArrayType arrayType = BinaryArrayType::Single;
    /// One length per dimension; the elements number their product.
    std::vector<std::int32_t> lengths;
    /// Present for the *Offset array types only.
    std::vector<std::int32_t> lowerBounds;
    /// With a Primitive element type the elements are primitives, else null or references.
    MemberType elementType;
    std::vector<Value> elements;
};

/// The kinds of objects a stream can hold.
using ObjectBody =
    std::variant<ClassObject, StringObject, PrimitiveArray, SingleArray, BinaryArray>;

/// One object of the graph with the id the stream gave it.
struct Object {
    /// Unique in its graph; any value but 0 (streams may use negative ids).
    std::int32_t id = 0;
    ObjectBody body;
    /// Where the reader found the object's record; used in error messages. The writer ignores
    /// both.
    RecordType recordType = RecordType::ObjectNull;
    std::size_t offset = 0;
};

/// A whole stream as objects keyed by id, plus its libraries and its root. Owned by whoever read
/// or built it; the writer only reads it.
class Graph {
public:
    /// The id of the root object, as the header names it.
    std::int32_t rootId = 0;
    /// The header's second id, carried as read (the class library writes -1).
    std::int32_t headerId = -1;
    /// Library id to library name.
    std::map<std::int32_t, std::string> libraries;

    /// Adds an object; throws std::invalid_argument when the id is 0 or already taken. The
    /// reference is valid until the next Add.
    Object& Add(std::int32_t id, ObjectBody body);
    /// The object with this id, or null.
    const Object* Find(std::int32_t id) const;
    Object* Find(std::int32_t id);
    /// Position of the object with this id in Objects(), or none.
    std::optional<std::size_t> IndexOf(std::int32_t id) const;
    /// Objects in the order they were added.
    const std::vector<Object>& Objects() const { return objects_; }
    /// The object at a position of Objects().
    Object& At(std::size_t index) { return objects_[index]; }
    /// The number of objects.
    std::size_t Size() const { return objects_.size(); }
    /// Makes room for this many objects, for builders that know their count.
    void Reserve(std::size_t count);

private:
    std::vector<Object> objects_;
    // Streams number their objects from 1 upwards, so most ids index a vector directly
    // (position + 1, 0 for none); ids far beyond the object count go to the map, which keeps a
    // stream with a huge id from sizing the vector by it.
    std::vector<std::uint32_t> dense_;
    std::unordered_map<std::int32_t, std::size_t> sparse_;
};

}  // namespace engine::nrbf
