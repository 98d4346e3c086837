/*
 * Turns an object graph into one binary stream by walking it breadth first from the root. Run
 * gives the root its id, writes the header and works through a queue. Writing an object sends its
 * non-primitive values to ValueRecord, which numbers newly met objects and either writes them in
 * place (strings) or queues them and emits a reference. Objects and libraries draw their ids from
 * one counter, so the order of calls decides the numbers. Library records must be complete before
 * the record that mentions them begins, as records do not nest at that point.
 */
#include "engine/nrbf/Writer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace engine::nrbf {

namespace {

// Holds the state of a single stream, so one instance serves one Run. It keeps pointers into the
// graph, which must stay unchanged until Run returns.
class Emitter {
public:
    Emitter(const Graph& graph, std::vector<std::uint8_t>& out)
        : graph_(graph), out_(out), newIds_(graph.Size(), 0) {}

    void Run() {
        const Object* root = graph_.Find(graph_.rootId);
        if (!root) {
            throw WriteError("the root id " + std::to_string(graph_.rootId) +
                             " names no object of the graph");
        }
        // Numbered before anything is written because the header carries this id, and so that a
        // reference back to the root finds a nonzero id instead of queueing the root again.
        const std::int32_t rootId = Assign(*root);
        Record(RecordType::SerializedStreamHeader);
        I32(rootId);
        I32(graph_.headerId);
        I32(1);
        I32(0);
        // A root string is complete after this record, so the queue stays empty and only
        // MessageEnd follows.
        if (const auto* text = std::get_if<StringObject>(&root->body)) {
            Record(RecordType::BinaryObjectString);
            I32(rootId);
            String(text->value);
        } else {
            queue_.push_back(root);
        }
        // Loops by index and rereads the size because WriteObject may append to queue_ and
        // reallocate it. The objects themselves live in the graph and do not move.
        for (std::size_t next = 0; next < queue_.size(); ++next) WriteObject(*queue_[next]);
        Record(RecordType::MessageEnd);
    }

private:
    // Pointer subtraction gives the index, so the object must be the element inside
    // graph_.Objects(), not a copy of it.
    std::size_t Position(const Object& object) const {
        return static_cast<std::size_t>(&object - graph_.Objects().data());
    }

    // Call once per object: a second call would replace the id that earlier references already
    // carry.
    std::int32_t Assign(const Object& object) {
        const std::int32_t id = nextId_++;
        newIds_[Position(object)] = id;
        return id;
    }

    void Record(RecordType type) { out_.push_back(static_cast<std::uint8_t>(type)); }
    void U8(std::uint8_t value) { out_.push_back(value); }
    // Low byte first on any host: 0x0102 in two bytes goes out as 02 01. At most 8 bytes may be
    // asked for, since a shift by 64 is undefined.
    void Bits(std::uint64_t value, std::size_t bytes) {
        for (std::size_t i = 0; i < bytes; ++i)
            out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void I32(std::int32_t value) { Bits(static_cast<std::uint32_t>(value), 4); }

    // The length prefix counts bytes, not characters, in groups of seven bits, lowest first, with
    // the high bit set on all but the last. 300 gives AC 02; an empty string gives a single 00.
    // The size limit keeps the prefix within five bytes.
    void String(const std::string& text) {
        if (text.size() > 0x7fffffffu) throw WriteError("a string is longer than 2147483647 bytes");
        auto length = static_cast<std::uint32_t>(text.size());
        while (length >= 0x80) {
            out_.push_back(static_cast<std::uint8_t>(length | 0x80));
            length >>= 7;
        }
        out_.push_back(static_cast<std::uint8_t>(length));
        out_.insert(out_.end(), text.begin(), text.end());
    }

    // Writes one character without a length, which a reader can tell from the first byte. U+20AC
    // falls in the three-byte range and gives E2 82 AC. Surrogates are refused because UTF-8 has
    // no encoding for them.
    void Utf8(char32_t codePoint) {
        if (codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) {
            throw WriteError("a Char value is not a Unicode scalar value");
        }
        if (codePoint < 0x80) {
            U8(static_cast<std::uint8_t>(codePoint));
        } else if (codePoint < 0x800) {
            U8(static_cast<std::uint8_t>(0xc0 | (codePoint >> 6)));
            U8(static_cast<std::uint8_t>(0x80 | (codePoint & 0x3f)));
        } else if (codePoint < 0x10000) {
            U8(static_cast<std::uint8_t>(0xe0 | (codePoint >> 12)));
            U8(static_cast<std::uint8_t>(0x80 | ((codePoint >> 6) & 0x3f)));
            U8(static_cast<std::uint8_t>(0x80 | (codePoint & 0x3f)));
        } else {
            U8(static_cast<std::uint8_t>(0xf0 | (codePoint >> 18)));
            U8(static_cast<std::uint8_t>(0x80 | ((codePoint >> 12) & 0x3f)));
            U8(static_cast<std::uint8_t>(0x80 | ((codePoint >> 6) & 0x3f)));
            U8(static_cast<std::uint8_t>(0x80 | (codePoint & 0x3f)));
        }
    }

    // Writes the bare value with no type tag, so the type must already be known from the metadata,
    // the array header or a preceding type byte. Char and Decimal are picked out first because
    // their fixed size is 0, which would otherwise lead to the throw, as it does for String.
    void RawPrimitive(const Primitive& value) {
        if (value.type == PrimitiveType::Char) {
            Utf8(static_cast<char32_t>(value.bits));
        } else if (value.type == PrimitiveType::Decimal) {
            String(value.DecimalText());
        } else if (std::size_t size = FixedPrimitiveSize(value.type)) {
            Bits(value.bits, size);
        } else {
            throw WriteError("primitive type " + PrimitiveTypeName(value.type) +
                             " cannot carry a value");
        }
    }

    // `where` names the value; called only for the message.
    template <class Describe>
    void PrimitiveOfType(const Value& value, PrimitiveType type, Describe where) {
        // The types must match exactly, with no widening. An Int16 in an Int32 slot would put out
        // two bytes where four are expected and shift everything after it. Null and references
        // fail here too, as get_if gives null for them.
        const auto* primitive = std::get_if<Primitive>(&value);
        if (!primitive || primitive->type != type) {
            throw WriteError(where() + " is declared " + PrimitiveTypeName(type) +
                             " but holds another kind of value");
        }
        RawPrimitive(*primitive);
    }

    // The returned pointer goes into libraryIds_ and is valid only until the next library is
    // added.
    const std::int32_t* WrittenLibrary(std::int32_t libraryId) const {
        for (const auto& [graphId, streamId] : libraryIds_) {
            if (graphId == libraryId) return &streamId;
        }
        return nullptr;
    }

    // Does nothing when the library is already in the stream, so callers may repeat it freely. It
    // emits a whole record, so it has to run before the caller starts its own.
    void EnsureLibrary(std::int32_t libraryId) {
        if (WrittenLibrary(libraryId)) return;
        auto it = graph_.libraries.find(libraryId);
        if (it == graph_.libraries.end()) {
            throw WriteError("library id " + std::to_string(libraryId) +
                             " names no library of the graph");
        }
        const std::int32_t id = nextId_++;
        libraryIds_.emplace_back(libraryId, id);
        Record(RecordType::BinaryLibrary);
        I32(id);
        String(it->second);
    }

    // Dereferences without a check: EnsureLibrary must have run for this id.
    std::int32_t LibraryId(std::int32_t libraryId) const { return *WrittenLibrary(libraryId); }

    // An unknown id makes at() throw std::out_of_range rather than WriteError. WriteClass avoids
    // that by calling EnsureLibrary for a class's ids before comparing it.
    const std::string& LibraryName(std::int32_t libraryId) const {
        return graph_.libraries.at(libraryId);
    }

    // Classes are the same for ClassWithId when their names, libraries (by name, since two
    // library ids may carry one name) and members agree.
    bool SameClass(const ClassInfo& a, const ClassInfo& b) const {
        // Quick answer for instances that share one ClassInfo.
        if (&a == &b) return true;
        if (a.name != b.name || a.memberNames != b.memberNames ||
            a.libraryId.has_value() != b.libraryId.has_value()) {
            return false;
        }
        // The test above made sure that both sides have a library or neither has, so b's may be
        // read here.
        if (a.libraryId && LibraryName(*a.libraryId) != LibraryName(*b.libraryId)) return false;
        if (a.memberTypes.size() != b.memberTypes.size()) return false;
        for (std::size_t i = 0; i < a.memberTypes.size(); ++i) {
            const MemberType& x = a.memberTypes[i];
            const MemberType& y = b.memberTypes[i];
            if (x.binaryType != y.binaryType || x.primitiveType != y.primitiveType ||
                x.className != y.className) {
                return false;
            }
            // Only Class members put a library into the stream, so a differing libraryId on any
            // other kind is ignored.
            if (x.binaryType == BinaryType::Class &&
                LibraryName(x.libraryId) != LibraryName(y.libraryId)) {
                return false;
            }
        }
        return true;
    }

    // Writes what follows a type byte. String, Object, ObjectArray and StringArray need no more
    // than the byte itself and add nothing.
    void TypeInfo(const MemberType& type) {
        switch (type.binaryType) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                U8(static_cast<std::uint8_t>(type.primitiveType));
                break;
            case BinaryType::SystemClass:
                String(type.className);
                break;
            case BinaryType::Class:
                String(type.className);
                I32(LibraryId(type.libraryId));
                break;
            default:
                break;
        }
    }

    // Checks the object, emits missing libraries, then writes either full metadata or a link to an
    // equal earlier one, and last the member values. The values have the same form in both cases.
    void WriteClass(const Object& object, const ClassObject& instance) {
        if (!instance.info)
            throw WriteError("class object " + std::to_string(object.id) + " has no metadata");
        const ClassInfo& info = *instance.info;
        if (info.memberNames.size() != info.memberTypes.size() ||
            instance.members.size() != info.memberTypes.size()) {
            throw WriteError("class '" + info.name + "' (object " + std::to_string(object.id) +
                             ") has mismatched member names, types and values");
        }
        // Must precede both the class record, which may not be interrupted, and the SameClass
        // search, which looks the names up.
        if (info.libraryId) EnsureLibrary(*info.libraryId);
        for (const MemberType& type : info.memberTypes) {
            if (type.binaryType == BinaryType::Class) EnsureLibrary(type.libraryId);
        }
        const std::int32_t id = newIds_[Position(object)];
        const ClassMetadata* earlier = nullptr;
        for (const ClassMetadata& written : classes_) {
            if (SameClass(*written.info, info)) {
                earlier = &written;
                break;
            }
        }
        if (earlier) {
            Record(RecordType::ClassWithId);
            I32(id);
            // Names the object whose record carried the metadata, not a class id of its own. If
            // object 2 had the full record, a later object 5 of the same class writes 5, then 2.
            I32(earlier->id);
        } else {
            Record(info.libraryId ? RecordType::ClassWithMembersAndTypes
                                  : RecordType::SystemClassWithMembersAndTypes);
            I32(id);
            String(info.name);
            I32(static_cast<std::int32_t>(info.memberNames.size()));
            for (const std::string& name : info.memberNames) String(name);
            // Type bytes for all members come first and their extra details in a second pass,
            // since the format keeps the two lists apart.
            for (const MemberType& type : info.memberTypes) {
                U8(static_cast<std::uint8_t>(type.binaryType));
            }
            for (const MemberType& type : info.memberTypes) TypeInfo(type);
            // Only the record kind chosen for a class with a library ends its metadata with this
            // id.
            if (info.libraryId) I32(LibraryId(*info.libraryId));
            // Later instances will point at this object's id, so only records with full metadata
            // are registered.
            classes_.push_back({&info, id});
        }
        for (std::size_t i = 0; i < info.memberTypes.size(); ++i) {
            const MemberType& type = info.memberTypes[i];
            const Value& value = instance.members[i];
            // Primitive members are untagged because the metadata gives their type; the others
            // each need a record that says what they are.
            if (type.binaryType == BinaryType::Primitive) {
                PrimitiveOfType(value, type.primitiveType, [&] {
                    return "member '" + info.memberNames[i] + "' of class '" + info.name + "'";
                });
            } else {
                ValueRecord(value);
            }
        }
    }

    // A value in a position that holds records: null, a boxed primitive, or an object.
    void ValueRecord(const Value& value) {
        if (std::holds_alternative<NullValue>(value)) {
            Record(RecordType::ObjectNull);
            return;
        }
        if (const auto* primitive = std::get_if<Primitive>(&value)) {
            Record(RecordType::MemberPrimitiveTyped);
            // A boxed primitive carries its own type byte, since the declared type of the slot
            // does not tell it.
            U8(static_cast<std::uint8_t>(primitive->type));
            RawPrimitive(*primitive);
            return;
        }
        const std::int32_t target = std::get<Reference>(value).id;
        const std::optional<std::size_t> index = graph_.IndexOf(target);
        if (!index) {
            throw WriteError("a reference names object " + std::to_string(target) +
                             ", which the graph does not hold");
        }
        // Nonzero means the object has been met, even if it is still queued or is being written
        // right now. This is what ends cycles and keeps shared objects single.
        if (const std::int32_t written = newIds_[*index]) {
            Record(RecordType::MemberReference);
            I32(written);
            return;
        }
        const Object* object = &graph_.Objects()[*index];
        // Numbered before it is queued, so a second reference met before the object is written
        // finds the same id and does not queue it again.
        const std::int32_t id = Assign(*object);
        if (const auto* text = std::get_if<StringObject>(&object->body)) {
            Record(RecordType::BinaryObjectString);
            I32(id);
            String(text->value);
            return;
        }
        // A forward reference: the object's own record follows later, when the queue reaches it.
        Record(RecordType::MemberReference);
        I32(id);
        queue_.push_back(object);
    }

    // Folds neighbouring nulls into one record. Three nulls and then a string give
    // ObjectNullMultiple256 with count 3, then the string's record.
    void Elements(const std::vector<Value>& elements) {
        for (std::size_t i = 0; i < elements.size();) {
            if (!std::holds_alternative<NullValue>(elements[i])) {
                ValueRecord(elements[i]);
                ++i;
                continue;
            }
            std::size_t run = 1;
            while (i + run < elements.size() &&
                   std::holds_alternative<NullValue>(elements[i + run]))
                ++run;
            // A count of 255 is the largest that fits the one-byte form; 256 needs the four-byte
            // one.
            if (run == 1) {
                Record(RecordType::ObjectNull);
            } else if (run < 256) {
                Record(RecordType::ObjectNullMultiple256);
                U8(static_cast<std::uint8_t>(run));
            } else {
                Record(RecordType::ObjectNullMultiple);
                I32(static_cast<std::int32_t>(run));
            }
            i += run;
        }
    }

    // The object must already have its id, given by Run or ValueRecord before it was queued.
    void WriteObject(const Object& object) {
        const std::int32_t id = newIds_[Position(object)];
        // The branch is chosen at compile time, with BinaryArray as the final else. A new body
        // kind needs a branch of its own ahead of that.
        std::visit(
            [&](const auto& body) {
                using Body = std::decay_t<decltype(body)>;
                if constexpr (std::is_same_v<Body, ClassObject>) {
                    WriteClass(object, body);
                } else if constexpr (std::is_same_v<Body, StringObject>) {
                    // Strings are written in place; only a root string gets here, and Run
                    // writes that one itself.
                    Record(RecordType::BinaryObjectString);
                    I32(id);
                    String(body.value);
                } else if constexpr (std::is_same_v<Body, PrimitiveArray>) {
                    Record(RecordType::ArraySinglePrimitive);
                    I32(id);
                    I32(static_cast<std::int32_t>(body.values.size()));
                    U8(static_cast<std::uint8_t>(body.elementType));
                    for (const Primitive& value : body.values) {
                        // The element type is written once for the whole array, so an element of
                        // another type could not be told apart by a reader.
                        if (value.type != body.elementType) {
                            throw WriteError("an element of " +
                                             PrimitiveTypeName(body.elementType) +
                                             " array object " + std::to_string(object.id) +
                                             " is of another type");
                        }
                        RawPrimitive(value);
                    }
                } else if constexpr (std::is_same_v<Body, SingleArray>) {
                    // The two kinds differ only in this byte; strings too go through Elements, so
                    // repeated ones become references.
                    Record(body.ofStrings ? RecordType::ArraySingleString
                                          : RecordType::ArraySingleObject);
                    I32(id);
                    I32(static_cast<std::int32_t>(body.elements.size()));
                    Elements(body.elements);
                } else {
                    WriteBinaryArray(object, id, body);
                }
            },
            object.body);
    }

    // Handles arrays with a rank, a declared element type or lower bounds. The element count is
    // checked against the lengths before the record begins.
    void WriteBinaryArray(const Object& object, std::int32_t id, const BinaryArray& array) {
        // The product of the lengths, or none when it cannot equal the element count.
        std::optional<std::uint64_t> total = 1;
        for (std::int32_t length : array.lengths) {
            if (length < 0) total.reset();
        }
        // Zero is settled first: it makes the product 0 whatever the other lengths are, and it
        // keeps the division below from dividing by zero.
        if (total &&
            std::find(array.lengths.begin(), array.lengths.end(), 0) != array.lengths.end()) {
            total = 0;
        }
        for (std::int32_t length : array.lengths) {
            if (!total || *total == 0) break;
            // Compares by division so the product cannot overflow. Lengths 3 and 4 with 12
            // elements pass, as 3 is not above 12 / 4; with 11 elements 3 exceeds 11 / 4 = 2 and
            // the total is dropped.
            if (*total > array.elements.size() / static_cast<std::uint64_t>(length)) {
                total.reset();
                break;
            }
            *total *= static_cast<std::uint64_t>(length);
        }
        // An empty total compares unequal to any count, so it fails here as well. Empty lengths
        // need their own test because their product would be 1.
        if (array.lengths.empty() || total != array.elements.size()) {
            throw WriteError("array object " + std::to_string(object.id) +
                             " holds a number of elements its lengths do not give");
        }
        if (array.elementType.binaryType == BinaryType::Class)
            EnsureLibrary(array.elementType.libraryId);
        Record(RecordType::BinaryArray);
        I32(id);
        U8(static_cast<std::uint8_t>(array.arrayType));
        I32(static_cast<std::int32_t>(array.lengths.size()));
        for (std::int32_t length : array.lengths) I32(length);
        const bool offsets = array.arrayType == BinaryArrayType::SingleOffset ||
                             array.arrayType == BinaryArrayType::JaggedOffset ||
                             array.arrayType == BinaryArrayType::RectangularOffset;
        // Only the offset shapes have lower bounds in the stream, one per dimension, placed
        // between the lengths and the element type.
        if (offsets) {
            if (array.lowerBounds.size() != array.lengths.size()) {
                throw WriteError("array object " + std::to_string(object.id) +
                                 " lacks its lower bounds");
            }
            for (std::int32_t bound : array.lowerBounds) I32(bound);
        }
        U8(static_cast<std::uint8_t>(array.elementType.binaryType));
        TypeInfo(array.elementType);
        // Primitive elements follow each other untagged; other elements are records, with runs of
        // nulls folded.
        if (array.elementType.binaryType == BinaryType::Primitive) {
            for (const Value& value : array.elements) {
                PrimitiveOfType(value, array.elementType.primitiveType, [&] {
                    return "an element of array object " + std::to_string(object.id);
                });
            }
        } else {
            Elements(array.elements);
        }
    }

    // Links a layout already in the stream to the object that introduced it. The info pointer is
    // borrowed from the graph.
    struct ClassMetadata {
        const ClassInfo* info;
        std::int32_t id;
    };

    const Graph& graph_;
    std::vector<std::uint8_t>& out_;
    // Starts at 1 because 0 in newIds_ means not met yet.
    std::int32_t nextId_ = 1;
    // The stream id of each graph object (by position), 0 until it is met.
    std::vector<std::int32_t> newIds_;
    // Graph library id to stream library id, for the few libraries a stream has.
    std::vector<std::pair<std::int32_t, std::int32_t>> libraryIds_;
    // One entry per distinct class layout, searched from the front by WriteClass.
    std::vector<ClassMetadata> classes_;
    // Objects to write, first met first; written ones stay, so the vector is the queue.
    std::vector<const Object*> queue_;
};

}  // namespace

// A fresh Emitter per call restarts the ids at 1, so each call appends a self-contained stream. If
// it throws, the bytes appended so far remain in out.
void WriteTo(const Graph& graph, std::vector<std::uint8_t>& out) {
    Emitter(graph, out).Run();
}

std::vector<std::uint8_t> Write(const Graph& graph) {
    std::vector<std::uint8_t> out;
    // Only spares the first few reallocations; the stream may grow past it.
    out.reserve(1024);
    WriteTo(graph, out);
    return out;
}

}  // namespace engine::nrbf
