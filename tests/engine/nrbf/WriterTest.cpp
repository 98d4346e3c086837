/*
 * Checks the graph writer by building small object graphs by hand and comparing the bytes of Write
 * with a stream spelled out through StreamBytes. The comparisons are exact, so they pin down
 * numbering, record choice and record order as well as content. One test also reads the bytes
 * back, and the last one feeds in graphs with a defect and looks for the matching WriteError text.
 */
#include "engine/nrbf/Writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/nrbf/Reader.h"
#include "tests/engine/nrbf/StreamBytes.h"

namespace engine::nrbf {
namespace {

using test::StreamBytes;

// The class refers to itself through "next", so instances can form chains and cycles. The library
// id appears twice, for the class and for the type of "next", and both must be renumbered together
// when written.
std::shared_ptr<const ClassInfo> NodeClass(std::int32_t libraryId) {
    return std::make_shared<ClassInfo>(
        ClassInfo{"Node",
                  libraryId,
                  {"label", "next", "tag", "values"},
                  {{BinaryType::String, PrimitiveType::None, {}, 0},
                   {BinaryType::Class, PrimitiveType::None, "Node", libraryId},
                   {BinaryType::String, PrimitiveType::None, {}, 0},
                   {BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0}}});
}

TEST(NrbfWriter, RenumbersAndOrdersRecordsAsTheClassLibraryDoes) {
    // Ids are scattered on purpose; the writer numbers in the order it meets objects, writes a
    // string in place where it is first met, queues every other object, and writes a class
    // whose metadata it has written as ClassWithId. Object 99 is unreachable.
    Graph graph;
    graph.rootId = 50;
    graph.libraries.emplace(9, "Lib");
    auto node = NodeClass(9);
    // "label" and "tag" share string 70, and both nodes share array 80, so each of these must be
    // written once and referred to after that.
    graph.Add(50, ClassObject{node, {Reference{70}, Reference{60}, Reference{70}, Reference{80}}});
    graph.Add(60, ClassObject{node, {NullValue{}, Reference{50}, Reference{71}, Reference{80}}});
    graph.Add(70, StringObject{"a"});
    graph.Add(71, StringObject{"b"});
    graph.Add(80, PrimitiveArray{PrimitiveType::Int32, {Primitive::Int32(1), Primitive::Int32(2)}});
    graph.Add(99, StringObject{"unreachable"});

    StreamBytes expected;
    // Objects and libraries draw on one counter: the root takes 1, its library 2, and the first
    // string met takes 3.
    expected.Header(1).Library(2, "Lib");
    expected.Record(RecordType::ClassWithMembersAndTypes).I32(1).Str("Node").I32(4);
    expected.Str("label").Str("next").Str("tag").Str("values");
    // Four kind bytes come first, then extra data only for the kinds that need it: a class name
    // and library id for "next", and an element type for "values". The two strings add nothing.
    // The last number is the library of the class itself.
    expected.U8(1).U8(4).U8(1).U8(7).Str("Node").I32(2).U8(8).I32(2);
    // Node 60 and array 80 are only queued here, yet they already hold ids 4 and 5, so these
    // references point forward to records that come later.
    expected.String(3, "a").Ref(4).Ref(3).Ref(5);
    // The second number names object 1, whose record carries the shared metadata. String "b" is
    // first met while this node is written, after 4 and 5 were given out, so it gets 6.
    expected.Record(RecordType::ClassWithId).I32(4).I32(1).Null().Ref(1).String(6, "b").Ref(5);
    expected.Record(RecordType::ArraySinglePrimitive).I32(5).I32(2).U8(8).I32(1).I32(2);
    expected.End();
    EXPECT_EQ(Write(graph), expected.Bytes());
}

TEST(NrbfWriter, WritesNullRunsInTheShortestRecord) {
    struct Case {
        std::size_t nulls;
        std::function<void(StreamBytes&)> records;
    };
    // The counts sit on both sides of each switch: 255 is the largest run a one-byte count can
    // hold, so 256 needs the form with a four-byte count.
    const std::vector<Case> cases = {
        {1, [](StreamBytes& s) { s.Null(); }},
        {2, [](StreamBytes& s) { s.Record(RecordType::ObjectNullMultiple256).U8(2); }},
        {255, [](StreamBytes& s) { s.Record(RecordType::ObjectNullMultiple256).U8(255); }},
        {256, [](StreamBytes& s) { s.Record(RecordType::ObjectNullMultiple).I32(256); }},
        {1000, [](StreamBytes& s) { s.Record(RecordType::ObjectNullMultiple).I32(1000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nulls);
        // Nulls, a string, nulls again: both runs are cut at the string.
        Graph graph;
        graph.rootId = 1;
        SingleArray array;
        array.elements.assign(c.nulls, NullValue{});
        array.elements.push_back(Reference{2});
        array.elements.insert(array.elements.end(), c.nulls, NullValue{});
        // Taken before the array is moved into the graph. It counts elements, not records: 255
        // nulls on each side of the string give 511, though only three records follow.
        const auto length = static_cast<std::int32_t>(array.elements.size());
        graph.Add(1, std::move(array));
        graph.Add(2, StringObject{"x"});

        StreamBytes expected;
        expected.Header(1).Record(RecordType::ArraySingleObject).I32(1).I32(length);
        c.records(expected);
        expected.String(2, "x");
        c.records(expected);
        expected.End();
        EXPECT_EQ(Write(graph), expected.Bytes());
    }
}

TEST(NrbfWriter, WritesCyclesOnce) {
    // An array that holds itself: the second meeting is a reference to the first.
    Graph graph;
    graph.rootId = 3;
    graph.Add(3, SingleArray{false, {Reference{3}, Primitive::Boolean(true)}});
    StreamBytes expected;
    expected.Header(1).Record(RecordType::ArraySingleObject).I32(1).I32(2).Ref(1);
    // An element of an object array has no declared type, so the primitive carries its own type
    // code in front of its value.
    expected.Record(RecordType::MemberPrimitiveTyped).U8(1).U8(1).End();
    const std::vector<std::uint8_t> bytes = Write(graph);
    EXPECT_EQ(bytes, expected.Bytes());
    Graph back = Read(bytes);
    // The array was object 3 in the source graph but is looked up as 1, the id the writer gave it.
    // Its first element must lead back to that same id.
    EXPECT_EQ(std::get<Reference>(std::get<SingleArray>(back.Find(1)->body).elements[0]).id, 1);
}

TEST(NrbfWriter, RefusesGraphsItCannotWrite) {
    auto node = NodeClass(9);
    struct Case {
        const char* name;
        std::function<void(Graph&)> build;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no root", [](Graph& g) { g.rootId = 4; }, "the root id 4 names no object"},
        {"missing reference",
         [](Graph& g) {
             g.Add(1, SingleArray{false, {Reference{8}}});
         },
         "a reference names object 8"},
        {"primitive of another type",
         [&](Graph& g) {
             g.libraries.emplace(9, "Lib");
             auto info = std::make_shared<ClassInfo>(
                 ClassInfo{"C", 9, {"n"}, {{BinaryType::Primitive, PrimitiveType::Int32, {}, 0}}});
             g.Add(1, ClassObject{info, {Primitive::Boolean(true)}});
         },
         "member 'n' of class 'C' is declared Int32"},
        {"missing library",
         [&](Graph& g) {
             // Four nulls match the four members, which leaves the unregistered library as the
             // only defect.
             g.Add(1, ClassObject{node, {NullValue{}, NullValue{}, NullValue{}, NullValue{}}});
         },
         "library id 9 names no library"},
        {"values that do not match the members",
         [&](Graph& g) {
             g.libraries.emplace(9, "Lib");
             g.Add(1, ClassObject{node, {NullValue{}}});
         },
         "mismatched member names, types and values"},
        {"array elements that do not match the lengths",
         [](Graph& g) {
             BinaryArray array;
             array.arrayType = BinaryArrayType::Rectangular;
             // Lengths of 2 and 2 call for 4 elements, while 3 are supplied.
             array.lengths = {2, 2};
             array.elementType = {BinaryType::Object, PrimitiveType::None, {}, 0};
             array.elements.assign(3, NullValue{});
             g.Add(1, std::move(array));
         },
         "holds a number of elements its lengths do not give"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graph graph;
        // Set before the case builds its graph, so that a case can replace it, as "no root" does.
        graph.rootId = 1;
        c.build(graph);
        try {
            Write(graph);
            // Reached only when Write returns normally; without it a graph that is wrongly
            // accepted would pass the test.
            ADD_FAILURE() << "written without error";
        } catch (const WriteError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace engine::nrbf
