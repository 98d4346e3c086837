/*
 * Feeds hand-built NRBF streams to Read and checks the graph that comes out, or the ReadError that
 * must come instead. StreamBytes appends records field by field, which lets a test choose ids,
 * order, counts and damage down to the byte. Accepted streams are checked by looking up objects by
 * id and, in several tests, by passing the graph to Write and comparing or reading again. Refused
 * streams come as tables: HostileCases pins the message and offset of the error, FloodCases the
 * peak heap use. RichStream is the valid stream behind the round-trip, truncation and random
 * damage tests.
 */
#include "engine/nrbf/Reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/nrbf/Writer.h"
#include "tests/engine/nrbf/StreamBytes.h"
#include "tests/support/HeapWatch.h"

namespace engine::nrbf {
namespace {

using test::StreamBytes;

// The result points into the graph, so the graph must outlive it. An object of another kind makes
// std::get throw, which fails the test.
const ClassObject& ClassAt(const Graph& graph, std::int32_t id) {
    const Object* object = graph.Find(id);
    EXPECT_NE(object, nullptr) << "object " << id;
    return std::get<ClassObject>(object->body);
}

// Throws when the value is a null or a primitive, so a call also checks that the slot holds a
// reference.
std::int32_t RefId(const Value& value) {
    return std::get<Reference>(value).id;
}

TEST(NrbfReader, AcceptsForwardReferencesLateLibrariesAndAnyIds) {
    // Root id 7, a negative id, references to objects defined further on, a library placed
    // between objects and used only after it, and ClassWithId tied to earlier metadata.
    StreamBytes s;
    s.Header(7).Library(42, "Shapes, Version=3.1.0.0");
    s.Record(RecordType::ClassWithMembersAndTypes).I32(7).Str("Pair").I32(3);
    s.Str("first").Str("second").Str("count");
    s.U8(2).U8(4).U8(0);  // Object, Class, Primitive
    // Extra type data follows in member order, for the members whose type needs it: none for
    // Object, class name and library id for Class, the primitive type (8, Int32) for Primitive.
    // The next id is the library of Pair itself.
    s.Str("Point").I32(42).U8(8);
    s.I32(42);
    // The two references are records with a type byte of their own. The Int32 member is four raw
    // bytes, since its type is already declared.
    s.Ref(-3).Ref(100).I32(5);
    s.String(-3, "hello");
    s.Library(5, "Late");
    // The member was declared as Point from library 42, yet this Point names library 5. The reader
    // accepts the difference.
    s.IntClass(100, "Point", {"x", "y"}, 5).I32(10).I32(20);
    // The ids are the new object and the earlier class record whose names and types it reuses.
    // Just the two member values follow.
    s.Record(RecordType::ClassWithId).I32(101).I32(100).I32(-1).I32(-2);
    s.End();

    Graph graph = Read(s.Bytes());
    EXPECT_EQ(graph.rootId, 7);
    EXPECT_EQ(graph.libraries.at(42), "Shapes, Version=3.1.0.0");
    EXPECT_EQ(graph.libraries.at(5), "Late");
    const ClassObject& pair = ClassAt(graph, 7);
    EXPECT_EQ(pair.info->name, "Pair");
    EXPECT_EQ(pair.info->memberTypes[1].className, "Point");
    EXPECT_EQ(RefId(pair.members[0]), -3);
    EXPECT_EQ(RefId(pair.members[1]), 100);
    EXPECT_EQ(std::get<Primitive>(pair.members[2]).AsInt32(), 5);
    EXPECT_EQ(std::get<StringObject>(graph.Find(-3)->body).value, "hello");
    const ClassObject& point = ClassAt(graph, 100);
    const ClassObject& copy = ClassAt(graph, 101);
    // Both objects must share one piece of metadata, not hold equal copies.
    EXPECT_EQ(copy.info, point.info);
    EXPECT_EQ(std::get<Primitive>(copy.members[1]).AsInt32(), -2);
    EXPECT_EQ(graph.Find(101)->recordType, RecordType::ClassWithId);
}

TEST(NrbfReader, AcceptsObjectRecordsInPlaceOfMemberValues) {
    // Value-type members come as class records inside their owner, possibly after a library
    // record; arrays and strings may stand in place too.
    StreamBytes s;
    s.Header(1).Library(2, "Lib");
    s.Record(RecordType::ClassWithMembersAndTypes).I32(1).Str("Outer").I32(4);
    s.Str("a").Str("b").Str("c").Str("d");
    s.U8(4).U8(4).U8(1).U8(7);  // Class, Class, String, PrimitiveArray
    s.Str("Inner").I32(2).Str("Inner").I32(2).U8(8);
    s.I32(2);
    // A library record may stand where a member value is expected. It fills no member: the class
    // record after it becomes the value of "a".
    s.Library(3, "Nested");
    s.IntClass(10, "Inner", {"v"}, 3).I32(11);
    // Object 11 reuses the metadata of object 10, read just before as another member of the same
    // owner, so nested metadata must be registered at once and not when the owner is complete.
    s.Record(RecordType::ClassWithId).I32(11).I32(10).I32(12);
    s.String(12, "text");
    s.Record(RecordType::ArraySinglePrimitive).I32(13).I32(2).U8(8).I32(-1).I32(1);
    s.End();

    Graph graph = Read(s.Bytes());
    const ClassObject& outer = ClassAt(graph, 1);
    ASSERT_EQ(outer.members.size(), 4u);
    // A record in place becomes an object of its own in the graph and the member keeps a reference
    // to it, just as if the stream had held a reference.
    EXPECT_EQ(RefId(outer.members[0]), 10);
    EXPECT_EQ(RefId(outer.members[1]), 11);
    EXPECT_EQ(RefId(outer.members[2]), 12);
    EXPECT_EQ(RefId(outer.members[3]), 13);
    EXPECT_EQ(std::get<Primitive>(ClassAt(graph, 11).members[0]).AsInt32(), 12);
    EXPECT_EQ(graph.libraries.at(3), "Nested");
    EXPECT_EQ(std::get<PrimitiveArray>(graph.Find(13)->body).values.size(), 2u);
}

TEST(NrbfReader, NullRunsFillArraySlots) {
    StreamBytes s;
    // The 300 slots are filled by 1 value, runs of 2, 1 and 295 nulls, and 1 string: 1 + 2 + 1 +
    // 295 + 1 = 300. Slots 1 to 298 are therefore null. The short run form has a one-byte count,
    // the long one four bytes.
    s.Header(1).Record(RecordType::ArraySingleObject).I32(1).I32(300);
    s.Record(RecordType::MemberPrimitiveTyped).U8(8).I32(77);
    s.Record(RecordType::ObjectNullMultiple256).U8(2);
    s.Null();
    s.Record(RecordType::ObjectNullMultiple).I32(295);
    s.String(2, "last");
    s.End();

    Graph graph = Read(s.Bytes());
    const auto& elements = std::get<SingleArray>(graph.Find(1)->body).elements;
    ASSERT_EQ(elements.size(), 300u);
    EXPECT_EQ(std::get<Primitive>(elements[0]).AsInt32(), 77);
    for (std::size_t i = 1; i < 299; ++i) {
        ASSERT_TRUE(std::holds_alternative<NullValue>(elements[i])) << "slot " << i;
    }
    EXPECT_EQ(RefId(elements[299]), 2);
}

TEST(NrbfReader, ReadsEveryPrimitiveType) {
    struct Case {
        PrimitiveType type;
        std::vector<std::uint8_t> bytes;
        // The raw value, read little-endian and zero-extended: SByte 0x80 stays 0x80 and does not
        // turn into a negative 64-bit number. A Char holds its code unit, so the UTF-8 bytes c3 bc
        // give (3 << 6) | 0x3c = 0xfc.
        std::uint64_t bits;
        const char* decimal = nullptr;  // the text, for Decimal cases
    };
    // One byte is enough for the length prefix as long as the text is under 128 bytes, which holds
    // for the cases below.
    auto text = [](std::string_view s) {
        std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(s.size())};
        bytes.insert(bytes.end(), s.begin(), s.end());
        return bytes;
    };
    const std::vector<Case> cases = {
        {PrimitiveType::Boolean, {0x01}, 1},
        {PrimitiveType::Byte, {0xfe}, 0xfe},
        {PrimitiveType::SByte, {0x80}, 0x80},
        {PrimitiveType::Char, {0x41}, 0x41},
        {PrimitiveType::Char, {0xc3, 0xbc}, 0xfc},
        {PrimitiveType::Char, {0xe8, 0xbb, 0x8a}, 0x8eca},
        {PrimitiveType::Decimal, text("1.25"), 0, "1.25"},
        {PrimitiveType::Decimal, text("-0.0001"), 0, "-0.0001"},
        {PrimitiveType::Decimal, text("79228162514264337593543950335"), 0,
         "79228162514264337593543950335"},
        {PrimitiveType::Decimal, text("0.5000000000000000000000000000"), 0,
         "0.5000000000000000000000000000"},
        {PrimitiveType::Int16, {0xff, 0x7f}, 0x7fff},
        {PrimitiveType::UInt16, {0x34, 0x12}, 0x1234},
        {PrimitiveType::Int32, {0x78, 0x56, 0x34, 0x12}, 0x12345678},
        {PrimitiveType::UInt32, {0xff, 0xff, 0xff, 0xff}, 0xffffffff},
        {PrimitiveType::Single, {0x00, 0x00, 0x80, 0x3f}, 0x3f800000},
        {PrimitiveType::Int64, {1, 2, 3, 4, 5, 6, 7, 8}, 0x0807060504030201},
        {PrimitiveType::UInt64, {0, 0, 0, 0, 0, 0, 0, 0x80}, 0x8000000000000000},
        {PrimitiveType::Double, {0, 0, 0, 0, 0, 0, 0xf0, 0x3f}, 0x3ff0000000000000},
        {PrimitiveType::TimeSpan, {0x10, 0, 0, 0, 0, 0, 0, 0}, 0x10},
        {PrimitiveType::DateTime, {0, 0, 0, 0, 0, 0, 0, 0x40}, 0x4000000000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PrimitiveTypeName(c.type));
        // Once boxed in an object array, once in a primitive array that array refers to.
        StreamBytes s;
        s.Header(1).Record(RecordType::ArraySingleObject).I32(1).I32(2);
        // A boxed value carries its primitive type in front of it. In the primitive array below
        // the type stands once, before all values.
        s.Record(RecordType::MemberPrimitiveTyped).U8(static_cast<std::uint8_t>(c.type));
        for (std::uint8_t b : c.bytes) s.U8(b);
        s.Ref(2);
        s.Record(RecordType::ArraySinglePrimitive)
            .I32(2)
            .I32(1)
            .U8(static_cast<std::uint8_t>(c.type));
        for (std::uint8_t b : c.bytes) s.U8(b);
        s.End();
        Graph graph = Read(s.Bytes());
        // Decimal cases leave bits at 0 and are compared by a value built from their text, so
        // "0.5000..." must keep its trailing zeros.
        const Primitive expected =
            c.decimal ? *Primitive::Decimal(c.decimal) : Primitive{c.type, c.bits, 0};
        EXPECT_EQ(std::get<Primitive>(std::get<SingleArray>(graph.Find(1)->body).elements.at(0)),
                  expected);
        EXPECT_EQ(std::get<PrimitiveArray>(graph.Find(2)->body).values.at(0), expected);
        // And the writer gives back the same bytes.
        EXPECT_EQ(Write(graph), s.Bytes());
    }
}

TEST(NrbfReader, ReadsBinaryArraysOfEveryShape) {
    StreamBytes s;
    s.Header(1).Library(2, "Lib");
    // A 2x3 rectangular Int32 array with lower bounds, elements raw.
    s.Record(RecordType::BinaryArray).I32(1).U8(5).I32(2).I32(2).I32(3).I32(-1).I32(4).U8(0).U8(8);
    // The header above gives array type 5, rank 2, lengths 2 and 3, lower bounds -1 and 4, and
    // Int32 elements. Six raw values follow (2 * 3), kept as one flat list, so elements[5] is 5 *
    // 10 = 50.
    for (int i = 0; i < 6; ++i) s.I32(i * 10);
    // A jagged array of Int32 arrays.
    s.Record(RecordType::BinaryArray).I32(3).U8(1).I32(1).I32(2).U8(7).U8(8);
    // The inner array stands in place as element 0 and is kept as a reference to object 4; the
    // null after it is element 1.
    s.Record(RecordType::ArraySinglePrimitive).I32(4).I32(1).U8(8).I32(9);
    s.Null();
    // A string array.
    s.Record(RecordType::ArraySingleString).I32(5).I32(3).String(6, "a").Ref(6).Null();
    s.End();

    Graph graph = Read(s.Bytes());
    const auto& grid = std::get<BinaryArray>(graph.Find(1)->body);
    EXPECT_EQ(grid.arrayType, BinaryArrayType::RectangularOffset);
    EXPECT_EQ(grid.lengths, (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(grid.lowerBounds, (std::vector<std::int32_t>{-1, 4}));
    ASSERT_EQ(grid.elements.size(), 6u);
    EXPECT_EQ(std::get<Primitive>(grid.elements[5]).AsInt32(), 50);
    const auto& jagged = std::get<BinaryArray>(graph.Find(3)->body);
    EXPECT_EQ(RefId(jagged.elements[0]), 4);
    EXPECT_TRUE(std::holds_alternative<NullValue>(jagged.elements[1]));
    const auto& strings = std::get<SingleArray>(graph.Find(5)->body);
    // Object arrays and string arrays share SingleArray, and this flag tells them apart.
    EXPECT_TRUE(strings.ofStrings);
    EXPECT_EQ(RefId(strings.elements[1]), 6);
}

TEST(NrbfReader, IgnoresBytesAfterMessageEnd) {
    StreamBytes s;
    // The byte 0xde is no record type, so the read would fail if it went on past MessageEnd.
    s.Header(1).String(1, "root").End().Raw({0xde, 0xad});
    EXPECT_EQ(std::get<StringObject>(Read(s.Bytes()).Find(1)->body).value, "root");
}

// A stream to damage: header, library, the start of a class with Int32 members.
StreamBytes Prefix() {
    // Holds no class record: just a 17-byte header naming root object 1, and library 2 in 9 bytes.
    // Whatever a case appends starts at offset 26.
    StreamBytes s;
    s.Header(1).Library(2, "Lib");
    return s;
}

struct HostileCase {
    const char* name;
    StreamBytes stream;
    const char* message;  // a part of what()
    // The start of the record at fault, not the byte where reading stopped. Faults in the header
    // give 0.
    std::size_t offset;   // the offset what() ends with
};

std::vector<HostileCase> HostileCases() {
    std::vector<HostileCase> cases;
    // Cases append to a fresh Prefix, so they cannot affect each other. Their offsets are body
    // plus the size of the sound records or array header before the bad record.
    auto add = [&](const char* name, StreamBytes s, const char* message, std::size_t offset) {
        cases.push_back({name, std::move(s), message, offset});
    };
    const std::size_t body = Prefix().Size();  // where the first record after the library starts

    add("empty data", StreamBytes(), "unexpected end of data where the header should start", 0);
    add("no header", StreamBytes().String(1, "x").End(),
        "does not start with a SerializedStreamHeader", 0);
    add("version 2.0",
        StreamBytes().Record(RecordType::SerializedStreamHeader).I32(1).I32(-1).I32(2).I32(0).End(),
        "version 2.0 is not 1.0 in SerializedStreamHeader (0) record", 0);
    // The root id is complete; two bytes are left for the header id.
    add("header cut short",
        StreamBytes().Record(RecordType::SerializedStreamHeader).I32(1).Raw({1, 2}),
        "the header id needs 4 bytes but only 2 remain", 0);
    add("unknown record type", Prefix().U8(0x30), "unknown record type 0x30 outside of any object",
        body);
    add("remoting record", Prefix().U8(21),
        "unexpected MethodCall (21) record outside of any object", body);
    add("null outside objects", Prefix().Null(),
        "unexpected ObjectNull (10) record outside of any object", body);
    // The string record takes 7 bytes: type 1, id 4, length 1, text 1. The missing next record is
    // reported where it would have started.
    add("no MessageEnd", Prefix().String(1, "x"),
        "unexpected end of data where a record should start", body + 7);
    add("negative member count",
        Prefix().Record(RecordType::ClassWithMembersAndTypes).I32(1).Str("C").I32(-5),
        "the member count is negative (-5) in ClassWithMembersAndTypes (5) record", body);
    // A member needs at least a byte for its name and one for its type, so a million cannot fit in
    // what is left. The count has to be refused before room is made for it.
    add("member count past the end",
        Prefix().Record(RecordType::ClassWithMembersAndTypes).I32(1).Str("C").I32(1000000).Str("a"),
        "the member count 1000000 is larger than the remaining data can hold", body);
    // Lengths hold 7 bits per byte, low bits first. Four times ff and a 07 give 28 + 3 = 31 set
    // bits, or 2147483647, the largest length allowed; the check against the remaining data must
    // then refuse it.
    add("string past the end",
        Prefix()
            .Record(RecordType::BinaryObjectString)
            .I32(1)
            .Raw({0xff, 0xff, 0xff, 0xff, 0x07})
            .Raw({'a'}),
        "the string of 2147483647 bytes runs past the end of the data (1 bytes remain) in "
        "BinaryObjectString (6) record",
        body);
    // The last byte 0f adds a fourth bit to those 28 + 3, so the length no longer fits 31 bits.
    add("string length over 31 bits",
        Prefix().Record(RecordType::BinaryObjectString).I32(1).Raw({0xff, 0xff, 0xff, 0xff, 0x0f}),
        "the length of the string exceeds 2147483647", body);
    // The fifth byte still says that another follows. The length is refused there, although its
    // bits so far are all zero.
    add("string length of six bytes",
        Prefix()
            .Record(RecordType::BinaryObjectString)
            .I32(1)
            .Raw({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}),
        "exceeds 2147483647", body);
    add("negative array length",
        Prefix().Record(RecordType::ArraySinglePrimitive).I32(1).I32(-1).U8(8),
        "the array length is negative (-1) in ArraySinglePrimitive (15) record", body);
    // A billion Int32 values need 4,000,000,000 bytes, more than a signed 32-bit size can hold.
    add("primitive array past the end",
        Prefix().Record(RecordType::ArraySinglePrimitive).I32(1).I32(1000000000).U8(8).I32(0),
        "an array of 1000000000 Int32 values runs past the end of the data", body);
    // One null run of five bytes would fill the whole array, so the length cannot be judged by the
    // bytes that remain. A limit on elements has to stop it.
    add("object array over the element limit",
        Prefix()
            .Record(RecordType::ArraySingleObject)
            .I32(1)
            .I32(0x7fffffff)
            .Record(RecordType::ObjectNullMultiple)
            .I32(0x7fffffff)
            .End(),
        "an array of 2147483647 elements takes the stream's arrays past the reader's limit of "
        "1048576 elements",
        body);
    // 65536 * 65536 * 65536 is 2^48. Multiplied in 32 bits it would wrap to 0 and pass the limit,
    // so the product must be taken in a wider type.
    add("rectangular array over the element limit",
        Prefix()
            .Record(RecordType::BinaryArray)
            .I32(1)
            .U8(2)
            .I32(3)
            .I32(65536)
            .I32(65536)
            .I32(65536)
            .U8(2),
        "an array of 281474976710656 elements takes the stream's arrays past the reader's limit",
        body);
    // The array header takes 9 bytes and the single null 1, which puts the run at body + 10 with 3
    // - 1 = 2 slots left.
    add("null run longer than the array",
        Prefix()
            .Record(RecordType::ArraySingleObject)
            .I32(1)
            .I32(3)
            .Null()
            .Record(RecordType::ObjectNullMultiple256)
            .U8(3),
        "a run of 3 nulls does not fit the 2 elements left in array object 1 in "
        "ObjectNullMultiple256 (13) record",
        body + 10);
    // A run of 0 would fill no slot, so it is refused rather than skipped.
    add("empty null run",
        Prefix()
            .Record(RecordType::ArraySingleObject)
            .I32(1)
            .I32(3)
            .Record(RecordType::ObjectNullMultiple)
            .I32(0),
        "a run of 0 nulls does not fit", body + 9);
    // Runs belong to array elements; a class member takes one value. The class record before the
    // run has 1 + 4 + 2 + 4 + 2 + 1 + 4 = 18 bytes: type, id, name, count, member name, member
    // type, library id.
    add("null run for a class member",
        Prefix()
            .Record(RecordType::ClassWithMembersAndTypes)
            .I32(1)
            .Str("C")
            .I32(1)
            .Str("m")
            .U8(2)
            .I32(2)
            .Record(RecordType::ObjectNullMultiple256)
            .U8(2),
        "unexpected ObjectNullMultiple256 (13) record for member 'm' of class 'C' (object 1)",
        body + 18);
    add("MessageEnd inside an object",
        Prefix()
            .Record(RecordType::ClassWithMembersAndTypes)
            .I32(1)
            .Str("C")
            .I32(1)
            .Str("m")
            .U8(2)
            .I32(2)
            .End(),
        "unexpected MessageEnd (11) record for member 'm' of class 'C' (object 1)", body + 18);
    // References may point forward, so this one can be judged missing only after the whole stream
    // is read. The error must still give the offset of the reference.
    add("reference to a missing object",
        Prefix().Record(RecordType::ArraySingleObject).I32(1).I32(1).Ref(9).End(),
        "reference to object 9, which the stream never defines, in MemberReference (9) record",
        body + 9);
    // The one object has id 4 while the header asks for 1. The fault is charged to the header,
    // hence offset 0.
    add("root never defined", Prefix().String(4, "x").End(),
        "the header names root object 1, which the stream never defines in SerializedStreamHeader "
        "(0) record",
        0);
    add("ClassWithId without earlier metadata",
        Prefix().Record(RecordType::ClassWithId).I32(1).I32(5).End(),
        "metadata id 5 names no class record read before it in ClassWithId (1) record", body);
    // Object 5 exists but is a string and has no members to reuse. Being defined is not enough.
    add("ClassWithId tied to a string",
        Prefix().String(5, "s").Record(RecordType::ClassWithId).I32(1).I32(5).End(),
        "metadata id 5 names no class record read before it", body + 7);
    add("object id defined twice", Prefix().String(1, "a").String(1, "b").End(),
        "object id 1 is defined twice in BinaryObjectString (6) record", body + 7);
    add("object id 0", Prefix().String(0, "a").End(), "object id 0 is not allowed", body);
    add("library defined twice", Prefix().Library(2, "Again"),
        "library id 2 is defined twice in BinaryLibrary (12) record", body);
    // The library does come later in the stream. Unlike object references, library ids must be
    // defined before they are used.
    add("library used before it is defined",
        Prefix().IntClass(1, "C", {}, 9).Library(9, "Late").End(),
        "class 'C' names library id 9, which no earlier BinaryLibrary record defines", body);
    // The class itself names library 2, which exists. The library of a member's declared class is
    // checked too.
    add("member class from an undefined library",
        Prefix()
            .Record(RecordType::ClassWithMembersAndTypes)
            .I32(1)
            .Str("C")
            .I32(1)
            .Str("m")
            .U8(4)
            .Str("D")
            .I32(8)
            .I32(2),
        "member 'm' of class 'D' names library id 8", body);
    add("class without member types",
        Prefix().Record(RecordType::ClassWithMembers).I32(1).Str("C").I32(0).I32(2).End(),
        "class records without member types are not supported in ClassWithMembers (3) record",
        body);
    add("invalid binary type",
        Prefix().Record(RecordType::ClassWithMembersAndTypes).I32(1).Str("C").I32(1).Str("m").U8(9),
        "a member has the invalid binary type 9", body);
    add("primitive type 4", Prefix().Record(RecordType::ArraySinglePrimitive).I32(1).I32(1).U8(4),
        "the array has the invalid primitive type 4", body);
    add("primitive type String",
        Prefix()
            .Record(RecordType::ClassWithMembersAndTypes)
            .I32(1)
            .Str("C")
            .I32(1)
            .Str("m")
            .U8(0)
            .U8(18),
        "a member type has the invalid primitive type 18", body);
    add("rank 0", Prefix().Record(RecordType::BinaryArray).I32(1).U8(0).I32(0),
        "rank 0 is not 1 to 32", body);
    add("invalid array type", Prefix().Record(RecordType::BinaryArray).I32(1).U8(6),
        "invalid array type 6", body);
    // The byte c3 announces a two-byte character, and 41 is not a continuation byte.
    add("invalid UTF-8 Char",
        Prefix().Record(RecordType::ArraySinglePrimitive).I32(1).I32(1).U8(3).Raw({0xc3, 0x41}),
        "a Char value is not valid UTF-8", body);
    // These three bytes would decode to 0, which must be written in one byte. UTF-8 forbids the
    // longer form.
    add("overlong UTF-8 Char",
        Prefix()
            .Record(RecordType::ArraySinglePrimitive)
            .I32(1)
            .I32(1)
            .U8(3)
            .Raw({0xe0, 0x80, 0x80}),
        "a Char value is not valid UTF-8", body);
    add("Decimal in exponent form",
        Prefix().Record(RecordType::ArraySinglePrimitive).I32(1).I32(1).U8(5).Str("1E+5"),
        "the Decimal value '1E+5' is not a number the decimal type holds", body);
    // This is 2^96, one more than the largest decimal value, which ReadsEveryPrimitiveType
    // accepts.
    add("Decimal beyond the decimal type",
        Prefix()
            .Record(RecordType::ArraySinglePrimitive)
            .I32(1)
            .I32(1)
            .U8(5)
            .Str("79228162514264337593543950336"),
        "is not a number the decimal type holds", body);
    // Member a takes its four bytes; one byte is left for b. Raw member values have no record of
    // their own, so the error names the class record.
    add("primitive member cut short", Prefix().IntClass(1, "C", {"a", "b"}, 2).I32(1).Raw({7}),
        "a primitive value needs 4 bytes but only 1 remain in ClassWithMembersAndTypes (5) record",
        body);
    // A string array takes strings, references and nulls. The same boxed record is accepted in an
    // object array.
    add("typed boxed value in a string array",
        Prefix()
            .Record(RecordType::ArraySingleString)
            .I32(1)
            .I32(1)
            .Record(RecordType::MemberPrimitiveTyped)
            .U8(8)
            .I32(1),
        "unexpected MemberPrimitiveTyped (8) record for element 0 of array object 1", body + 9);
    return cases;
}

TEST(NrbfReader, RefusesHostileStreamsNamingRecordAndOffset) {
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.name);
        try {
            Read(c.stream.Bytes());
            ADD_FAILURE() << "read without error";
        } catch (const ReadError& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
            // The leading words keep a shorter number from matching the end of a longer one, such
            // as 6 against 26.
            const std::string tail = " at offset " + std::to_string(c.offset);
            EXPECT_TRUE(what.ends_with(tail)) << what;
            EXPECT_EQ(error.Offset(), c.offset);
        }
    }
}

TEST(NrbfReader, HonoursAConfiguredElementLimitOverAllArrays) {
    StreamBytes s;
    s.Header(1).Record(RecordType::ArraySingleObject).I32(1).I32(2).Ref(2).Null();
    s.Record(RecordType::ArraySinglePrimitive).I32(2).I32(2).U8(8).I32(1).I32(2).End();
    // The two arrays have 2 elements each. The limit counts them together: 4 is just enough, while
    // 3 fails although neither array alone exceeds it.
    EXPECT_NO_THROW(Read(s.Bytes(), ReadLimits{4}));
    EXPECT_THROW(Read(s.Bytes(), ReadLimits{3}), ReadError);
}

// Streams of a few MB whose records each stand for far more memory than their bytes.
struct FloodCase {
    const char* name;
    StreamBytes stream;
};

std::vector<FloodCase> FloodCases() {
    std::vector<FloodCase> cases;
    constexpr int kMembers = 1000;
    {
        // A class of many Object members, each first member a ClassWithId of the same class.
        StreamBytes s;
        s.Header(1).Library(2, "L");
        s.Record(RecordType::ClassWithMembersAndTypes).I32(1).Str("C").I32(kMembers);
        for (int i = 0; i < kMembers; ++i) s.Str("m");
        for (int i = 0; i < kMembers; ++i) s.U8(static_cast<std::uint8_t>(BinaryType::Object));
        s.I32(2);
        // A nested record takes 9 bytes (type, new id, metadata id) and declares 1000 members.
        // About 349,000 of them fit in 3 MiB, so reserving slots for all members on entry would
        // ask for some 349 million.
        for (int id = 3; s.Size() < (3u << 20); ++id) {
            s.Record(RecordType::ClassWithId).I32(id).I32(1);
        }
        cases.push_back({"nested records that each declare many members", std::move(s)});
    }
    {
        StreamBytes s;
        s.Header(1);
        // An empty string takes 6 bytes: type, id and a zero length. The stream is complete, root
        // included, so it is not refused for damage but for the memory its objects would need.
        for (int id = 1; id <= 1'000'000; ++id) s.String(id, "");
        cases.push_back({"a million tiny strings", std::move(s.End())});
    }
    {
        StreamBytes s;
        s.Header(1).Library(2, "L");
        constexpr int kDeclared = 1'000'000;
        s.Record(RecordType::ClassWithMembersAndTypes).I32(1).Str("C").I32(kDeclared);
        // A declaration costs two bytes here, an empty name and a type, but a name and a type
        // entry in memory. The count is honest, so checking it against the remaining data does not
        // stop it.
        for (int i = 0; i < kDeclared; ++i) s.Str("");
        for (int i = 0; i < kDeclared; ++i) s.U8(static_cast<std::uint8_t>(BinaryType::Object));
        cases.push_back({"a million member declarations", std::move(s.I32(2).End())});
    }
    {
        // References are the smallest member values.
        StreamBytes s;
        s.Header(1).Library(2, "L");
        s.Record(RecordType::ClassWithMembersAndTypes).I32(1).Str("C").I32(kMembers);
        for (int i = 0; i < kMembers; ++i) s.Str("m");
        for (int i = 0; i < kMembers; ++i) s.U8(static_cast<std::uint8_t>(BinaryType::Object));
        s.I32(2);
        for (int i = 0; i < kMembers; ++i) s.Ref(1);
        // A further object takes 9 bytes plus one byte for each null member, so 1009 bytes stand
        // for 1000 member values.
        for (int id = 2; s.Size() < (3u << 20); ++id) {
            s.Record(RecordType::ClassWithId).I32(id).I32(1);
            for (int i = 0; i < kMembers; ++i) s.Null();
        }
        cases.push_back({"many objects of a class of many members", std::move(s.End())});
    }
    return cases;
}

TEST(NrbfReader, HoldsAtMostAFewTimesTheStreamWhateverItDeclares) {
    for (const FloodCase& c : FloodCases()) {
        SCOPED_TRACE(c.name);
        // Created after the streams are built, so that building them does not count towards the
        // peak.
        test_support::HeapWatch watch;
        EXPECT_THROW(Read(c.stream.Bytes()), ReadError);
        // For a stream of 3 MiB this allows about 24 MiB. The bound follows the size of the
        // stream, whatever counts the stream declares.
        EXPECT_LE(watch.PeakBytes(), 8 * c.stream.Size()) << "for " << c.stream.Size() << " bytes";
    }
}

TEST(NrbfReader, RunningOutOfMemoryIsAReadError) {
    // Takes the million strings by position, so a change to the order of FloodCases changes this
    // test. The stream is built before any budget applies.
    const StreamBytes s = std::move(FloodCases()[1].stream);
    for (std::size_t budget : {std::size_t{4096}, std::size_t{1} << 20}) {
        SCOPED_TRACE(budget);
        try {
            // Lives inside the try block, so it is gone before the handler runs and the checks
            // there can allocate freely.
            test_support::HeapWatch watch(budget);
            Read(s.Bytes());
            ADD_FAILURE() << "read without error";
        } catch (const ReadError& error) {
            EXPECT_STREQ(error.what(),
                         "the stream needs more memory than is available at offset 0");
        }
    }
}

// A stream using most record kinds, written by our writer.
std::vector<std::uint8_t> RichStream() {
    StreamBytes s;
    s.Header(1).Library(2, "Lib, Version=1.0.0.0");
    s.Record(RecordType::ClassWithMembersAndTypes).I32(1).Str("Root").I32(6);
    s.Str("name").Str("list").Str("count").Str("grid").Str("box").Str("items");
    // The types are String, ObjectArray, Primitive, PrimitiveArray, Object and Class. Extra data
    // follows for three of them: Int32 for count, Int32 for grid, and Item with library 2 for
    // items. The last 2 is the library of Root.
    s.U8(1).U8(5).U8(0).U8(7).U8(2).U8(4);
    s.U8(8).U8(8).Str("Item").I32(2).I32(2);
    s.String(3, "r\xc3\xb6ot")
        .Ref(4)
        .I32(-5)
        .Ref(5)
        .Record(RecordType::MemberPrimitiveTyped)
        .U8(6)
        .Raw({0, 0, 0, 0, 0, 0, 0xf0, 0x3f})
        .Ref(6);
    // Five elements: a reference to the string met earlier, three nulls and a string in place, 1 +
    // 3 + 1.
    s.Record(RecordType::ArraySingleObject)
        .I32(4)
        .I32(5)
        .Ref(3)
        .Record(RecordType::ObjectNullMultiple256)
        .U8(3)
        .String(7, "tail");
    s.Record(RecordType::ArraySinglePrimitive).I32(5).I32(3).U8(8).I32(1).I32(2).I32(3);
    // Refers to objects 8 and 9 before they are defined, so reading must not resolve references on
    // sight. Object 9 comes after 8 because it reuses its metadata.
    s.Record(RecordType::BinaryArray)
        .I32(6)
        .U8(0)
        .I32(1)
        .I32(3)
        .U8(4)
        .Str("Item")
        .I32(2)
        .Ref(8)
        .Ref(9)
        .Null();
    s.IntClass(8, "Item", {"v"}, 2).I32(1);
    s.Record(RecordType::ClassWithId).I32(9).I32(8).I32(2);
    s.End();
    return s.Bytes();
}

TEST(NrbfReader, StreamsInTheWritersOrderReadAndWriteBackByteForByte) {
    const std::vector<std::uint8_t> rich = RichStream();
    // Bytes can match just because the stream follows the writer's layout: a string stands in
    // place where it is first met, other objects follow later. A stream in another order could
    // give the same graph but not the same bytes.
    EXPECT_EQ(Write(Read(rich)), rich);
}

TEST(NrbfReader, EveryTruncationOfAValidStreamFailsCleanly) {
    const std::vector<std::uint8_t> full = RichStream();
    ASSERT_NO_THROW(Read(full));
    // Stops one short of the full size. Even the longest prefix must fail, since it lacks just the
    // MessageEnd byte.
    for (std::size_t length = 0; length < full.size(); ++length) {
        std::span<const std::uint8_t> prefix(full.data(), length);
        EXPECT_THROW(Read(prefix), ReadError) << "prefix of " << length << " bytes";
    }
}

TEST(NrbfReader, DamagedBytesGiveAGraphOrAReadErrorOnly) {
    // Any other exception or a crash is a reader fault; the sanitizer build catches overruns.
    // Whatever the reader accepts must be a graph the writer can write and read back.
    const std::vector<std::uint8_t> full = RichStream();
    // A fixed seed repeats the same damage on every run, so a round number in a failure message
    // can be reproduced.
    std::mt19937 random(20240611);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> damaged = full;
        // Rounds take 1, 2, 3 and 4 replacements in turn. Fewer bytes may really change, as a
        // position can repeat or a new value equal the old one.
        const int flips = 1 + round % 4;
        for (int i = 0; i < flips; ++i) {
            damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        }
        Graph graph;
        try {
            graph = Read(damaged);
        } catch (const ReadError&) {
            // A refusal is a valid outcome. Other exception types are not caught here and fail the
            // test.
            continue;
        }
        ++accepted;
        std::vector<std::uint8_t> rewritten;
        ASSERT_NO_THROW(rewritten = Write(graph)) << "round " << round;
        ASSERT_NO_THROW(Read(rewritten)) << "round " << round;
    }
    // Without this the test would also pass if every damaged stream were refused and the
    // write-back checks above were never reached.
    EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace engine::nrbf
