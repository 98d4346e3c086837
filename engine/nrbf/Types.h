#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::nrbf {

/// The record kinds of a binary-format stream; the value is the record's leading byte.
enum class RecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

/// How a class member or an array element is typed in the stream.
enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

/// The primitive value types; None marks a member or element that is not primitive.
enum class PrimitiveType : std::uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

/// The shapes a BinaryArray record can declare.
enum class BinaryArrayType : std::uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

/// Record name as used in error messages, e.g. "ClassWithId (1)"; unknown bytes give "record type
/// 0x2a".
std::string RecordTypeName(std::uint8_t recordType);
/// Same as above for a known record type.
std::string RecordTypeName(RecordType recordType);
/// Readable name of a primitive type ("Int32"); unknown values give "primitive type N".
std::string PrimitiveTypeName(PrimitiveType type);
/// Readable name of a binary type ("PrimitiveArray").
std::string BinaryTypeName(BinaryType type);

/// True for the primitive types that may carry a value (all but None, Null, String and 4).
bool IsValuePrimitive(std::uint8_t type);

/// The part of an assembly-qualified library name before its first comma, blanks trimmed:
/// "Game, Version=1.0.0.0" gives "Game". Used to bind libraries without comparing versions.
std::string_view LibrarySimpleName(std::string_view libraryName);

/// Bytes a primitive of this type takes in a stream, or 0 when its size varies (Char,
/// Decimal, String).
std::size_t FixedPrimitiveSize(PrimitiveType type);

}  // namespace engine::nrbf
