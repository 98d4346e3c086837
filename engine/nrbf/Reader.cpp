/*
 * Turns a byte stream into a Graph in one forward pass. Parser::Run reads the header, then loops
 * over an explicit stack of Frames, one for each class or array whose values are still being read,
 * so deep nesting grows a vector and not the call stack. A turn of the loop reads a top-level
 * record, fills part of the innermost frame or closes a full one. Sizes are checked against the
 * remaining bytes, the ReadLimits or both before room is made for them. References are collected
 * on the way and checked after MessageEnd, because they may point forward.
 */
#include "engine/nrbf/Reader.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine::nrbf {

namespace {

// Builds the message in the order problem, record, offset. Callers word the problem so that " in
// ... record at offset 17" can follow it.
std::string FormatReadError(const std::string& problem, std::optional<std::uint8_t> recordType,
                            std::size_t offset) {
    std::string text = problem;
    if (recordType) text += " in " + RecordTypeName(*recordType) + " record";
    text += " at offset " + std::to_string(offset);
    return text;
}

bool IsClassRecord(std::uint8_t type) {
    // Relies on the numeric order of RecordType. The range also takes in the two class records
    // without member types, so that ParseObject can refuse them with a message of their own.
    return type >= static_cast<std::uint8_t>(RecordType::ClassWithId) &&
           type <= static_cast<std::uint8_t>(RecordType::ClassWithMembersAndTypes);
}

bool IsArrayRecord(std::uint8_t type) {
    // BinaryArray has a code apart from the run of three ArraySingle codes, hence the separate
    // test.
    return type == static_cast<std::uint8_t>(RecordType::BinaryArray) ||
           (type >= static_cast<std::uint8_t>(RecordType::ArraySinglePrimitive) &&
            type <= static_cast<std::uint8_t>(RecordType::ArraySingleString));
}

// A class or array whose member values or elements are still being read. The pointers point
// into the graph's objects and are refreshed whenever adding an object moves them.
struct Frame {
    // Unlike the pointers, the index stays right when the graph's vector moves; Refresh uses it to
    // find the object again.
    std::size_t objectIndex = 0;
    // Where finished values are appended; its size is also the index of the next slot to read.
    std::vector<Value>* values = nullptr;
    // Class frames: one type per member; array frames: the one element type.
    const MemberType* types = nullptr;
    // Null marks an array frame. The ClassInfo is owned through a shared_ptr in the object, so it
    // stays put when objects move and needs no refresh.
    const ClassInfo* classInfo = nullptr;
    // The number of values the object must end up with; Run closes the frame when `values` reaches
    // it.
    std::size_t count = 0;
    std::int32_t objectId = 0;
    // Set for arrays whose elements must be strings, references or nulls; ParseSlot refuses other
    // records in them.
    bool stringsOnly = false;
    // The object's own record, named in messages about the values read inside it.
    std::uint8_t recordType = 0;
    std::size_t recordStart = 0;

    bool IsClass() const { return classInfo != nullptr; }
    // Must not be called on a full class frame, where the index would run past the member types;
    // Run closes full frames first.
    const MemberType& NextType() const { return IsClass() ? types[values->size()] : *types; }
};

class Parser {
public:
    // The bytes are viewed, not copied, so they must stay alive until Run returns.
    Parser(std::span<const std::uint8_t> data, const ReadLimits& limits)
        : data_(data), limits_(limits) {}

    Graph Run() {
        ParseHeader();
        for (;;) {
            // With no object open, a library, a class, an array, a string or the end of the
            // message may come next.
            if (stack_.empty()) {
                BeginRecord("where a record should start");
                // The end is accepted here alone. Inside an open object the same byte reaches
                // ParseSlot and is refused as an unexpected record. Bytes after it are not read.
                if (recordType_ == Byte(RecordType::MessageEnd)) break;
                if (recordType_ == Byte(RecordType::BinaryLibrary)) {
                    ParseLibrary();
                    continue;
                }
                if (!IsClassRecord(recordType_) && !IsArrayRecord(recordType_) &&
                    recordType_ != Byte(RecordType::BinaryObjectString)) {
                    FailUnexpected("outside of any object");
                }
                // Stays empty for strings, primitive arrays and objects with no values, which are
                // complete once ParseObject returns.
                std::optional<Frame> frame;
                ParseObject(frame);
                if (frame) Push(*frame);
                continue;
            }
            Frame& frame = stack_.back();
            // Nothing is handed to the parent on closing: ParseSlot stored the reference to this
            // object before its frame was pushed.
            if (frame.values->size() == frame.count) {
                stack_.pop_back();
                continue;
            }
            const MemberType& type = frame.NextType();
            if (type.binaryType == BinaryType::Primitive) {
                // This member's bytes are about to be consumed, so it no longer counts among those
                // that still need room.
                if (frame.IsClass()) --unstartedMembers_;
                // A member declared primitive has no record byte of its own. Errors in it should
                // name the enclosing record, and after a nested object these fields would still
                // describe that child.
                recordType_ = frame.recordType;
                recordStart_ = frame.recordStart;
                frame.values->push_back(ReadPrimitiveValue(type.primitiveType));
                continue;
            }
            ParseSlot();
        }
        // Has to wait until the whole stream is read, since an object may be referred to before
        // its record appears.
        ResolveReferences();
        if (!graph_.Find(graph_.rootId)) {
            throw ReadError("the header names root object " + std::to_string(graph_.rootId) +
                                ", which the stream never defines",
                            Byte(RecordType::SerializedStreamHeader), 0);
        }
        // Moves the graph out, so a Parser serves for one Run.
        return std::move(graph_);
    }

private:
    static std::uint8_t Byte(RecordType type) { return static_cast<std::uint8_t>(type); }

    [[noreturn]] void Fail(const std::string& problem) const {
        // Reports the record being read, so recordType_ and recordStart_ must describe it when
        // this is called.
        throw ReadError(problem, recordType_, recordStart_);
    }

    [[noreturn]] void FailUnexpected(const std::string& where) const {
        // A parenthesis in the name tells a known record type from a bare number. The type is
        // already in the text, so the error gets no record type and does not name it twice.
        const bool known = RecordTypeName(recordType_).find('(') != std::string::npos;
        throw ReadError((known ? "unexpected " + RecordTypeName(recordType_) + " record "
                               : "unknown " + RecordTypeName(recordType_) + " ") +
                            where,
                        std::nullopt, recordStart_);
    }

    std::size_t Remaining() const { return data_.size() - pos_; }

    void Need(std::size_t bytes, const char* what) const {
        // Compares with what is left and does not add to pos_, so a huge byte count cannot wrap
        // around and pass.
        if (bytes > Remaining()) {
            Fail(std::string(what) + " needs " + std::to_string(bytes) + " bytes but only " +
                 std::to_string(Remaining()) + " remain");
        }
    }

    void BeginRecord(const char* where) {
        if (pos_ >= data_.size()) {
            // The error carries no record type, because recordType_ still holds that of the
            // previous record.
            throw ReadError(std::string("unexpected end of data ") + where, std::nullopt, pos_);
        }
        recordStart_ = pos_;
        recordType_ = data_[pos_++];
    }

    std::uint8_t ReadU8(const char* what) {
        Need(1, what);
        return data_[pos_++];
    }

    std::uint64_t ReadLittleEndian(std::size_t bytes, const char* what) {
        // Checked for the whole width first, so a short value fails before any byte is consumed.
        // The width may be at most 8, the size of the result.
        Need(bytes, what);
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            // The first byte is the lowest: 2c 01 gives 0x012c, which is 300.
            value |= static_cast<std::uint64_t>(data_[pos_ + i]) << (8 * i);
        }
        pos_ += bytes;
        return value;
    }

    std::int32_t ReadI32(const char* what) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLittleEndian(4, what)));
    }

    std::int32_t ReadCount(const char* what) {
        std::int32_t count = ReadI32(what);
        // With negatives refused here, callers can cast the count to an unsigned type without
        // changing its value.
        if (count < 0) Fail(std::string(what) + " is negative (" + std::to_string(count) + ")");
        return count;
    }

    std::string ReadString(const char* what) {
        // The length is a 7-bit variable-length integer of at most five bytes.
        std::uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            if (shift == 35)
                Fail(std::string("the length of ") + what + " takes more than 5 bytes");
            std::uint8_t byte = ReadU8(what);
            // The fifth byte supplies bits 28 to 30, so 7 is the most it may hold; 8 would set bit
            // 31, and a continuation bit is refused as well.
            if (shift == 28 && byte > 0x07) {
                Fail(std::string("the length of ") + what + " exceeds 2147483647");
            }
            // Seven bits per byte, lowest first: ac 02 gives 0x2c + (2 << 7) = 300.
            length |= static_cast<std::uint32_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) break;
        }
        // Tested before the string is built, so a false length cannot cause a large allocation.
        if (length > Remaining()) {
            Fail(std::string(what) + " of " + std::to_string(length) +
                 " bytes runs past the end of the data (" + std::to_string(Remaining()) +
                 " bytes remain)");
        }
        std::string text(reinterpret_cast<const char*>(data_.data() + pos_), length);
        pos_ += length;
        return text;
    }

    std::int32_t ReadObjectId(const char* what) {
        std::int32_t id = ReadI32(what);
        if (id == 0) Fail("object id 0 is not allowed");
        // Graph::Add refuses a taken id too, but with std::invalid_argument, which Read does not
        // turn into a ReadError. The callers add no other object between this check and their own
        // Add.
        if (graph_.Find(id)) Fail("object id " + std::to_string(id) + " is defined twice");
        return id;
    }

    PrimitiveType ReadPrimitiveType(const char* what) {
        std::uint8_t type = ReadU8(what);
        // Later code takes the type as checked when it looks up a size or reads a value.
        if (!IsValuePrimitive(type)) {
            Fail(std::string(what) + " has the invalid primitive type " + std::to_string(type));
        }
        return static_cast<PrimitiveType>(type);
    }

    char32_t ReadUtf8Char() {
        std::uint8_t lead = ReadU8("a Char value");
        if (lead < 0x80) return lead;
        // Gives the number of continuation bytes. Leads 0x80 to 0xc1 yield -1: they are
        // continuation bytes or could only start an overlong form. Leads above 0xf4 come out as 2
        // here, so the next line tests for them separately.
        int extra = lead >= 0xf0 && lead <= 0xf4 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc2 ? 1 : -1;
        if (extra < 0 || lead > 0xf4) Fail("a Char value is not valid UTF-8");
        // The mask keeps the payload bits of the lead: five, four or three for one, two or three
        // more bytes. For e2 82 ac the value goes 0x2, 0x82, 0x20ac.
        char32_t codePoint = lead & (0x3f >> extra);
        for (int i = 0; i < extra; ++i) {
            std::uint8_t next = ReadU8("a Char value");
            if ((next & 0xc0) != 0x80) Fail("a Char value is not valid UTF-8");
            codePoint = (codePoint << 6) | (next & 0x3f);
        }
        static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // Well-formed bytes can still be invalid: e0 80 80 decodes to 0, below the 0x800 that
        // three bytes must reach. Surrogates and values beyond 0x10ffff are refused too.
        if (codePoint < kSmallest[extra] || codePoint > 0x10ffff ||
            (codePoint >= 0xd800 && codePoint <= 0xdfff)) {
            Fail("a Char value is not valid UTF-8");
        }
        return codePoint;
    }

    // `type` has been checked with IsValuePrimitive.
    Primitive ReadPrimitiveValue(PrimitiveType type) {
        Primitive value;
        value.type = type;
        // Char and Decimal vary in length and are decoded on their own; the other types are a
        // fixed number of little-endian bytes.
        if (type == PrimitiveType::Char) {
            value.bits = ReadUtf8Char();
        } else if (type == PrimitiveType::Decimal) {
            const std::string text = ReadString("a Decimal value");
            const std::optional<Primitive> decimal = Primitive::Decimal(text);
            if (!decimal)
                Fail("the Decimal value '" + text + "' is not a number the decimal type holds");
            value = *decimal;
        } else {
            value.bits = ReadLittleEndian(FixedPrimitiveSize(type), "a primitive value");
        }
        return value;
    }

    void CountElements(std::uint64_t count) {
        // Cannot wrap, because elementsUsed_ grows only after this check and so stays within the
        // limit.
        const std::uint64_t room = limits_.maxArrayElements - elementsUsed_;
        if (count > room) {
            Fail("an array of " +
                 (count == std::numeric_limits<std::uint64_t>::max() ? std::string("too many")
                                                                     : std::to_string(count)) +
                 " elements takes the stream's arrays past the reader's limit of " +
                 std::to_string(limits_.maxArrayElements) + " elements");
        }
        elementsUsed_ += count;
    }

    // Declared members and class member values share one budget: a ClassWithId of a few bytes
    // stands for every member of its metadata.
    void CountMembers(std::size_t count, const char* what) {
        // Subtracting from the limit avoids a sum that could overflow; membersUsed_ is at most
        // maxMembers here.
        if (count > limits_.maxMembers - membersUsed_) {
            Fail(std::string(what) + " take the stream past the reader's limit of " +
                 std::to_string(limits_.maxMembers) + " members");
        }
        membersUsed_ += count;
    }

    void ParseHeader() {
        BeginRecord("where the header should start");
        if (recordType_ != Byte(RecordType::SerializedStreamHeader)) {
            throw ReadError(
                "the data does not start with a SerializedStreamHeader record "
                "(first byte is " +
                    RecordTypeName(recordType_) + ")",
                std::nullopt, 0);
        }
        // Kept unchecked for now: the root object comes later in the stream, so Run looks for it
        // at the end.
        graph_.rootId = ReadI32("the root id");
        graph_.headerId = ReadI32("the header id");
        std::int32_t major = ReadI32("the major version");
        std::int32_t minor = ReadI32("the minor version");
        if (major != 1 || minor != 0) {
            Fail("version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");
        }
    }

    void ParseLibrary() {
        std::int32_t id = ReadI32("the library id");
        std::string name = ReadString("the library name");
        // emplace leaves an existing entry alone and returns false, which is how a repeated id
        // shows.
        if (!graph_.libraries.emplace(id, std::move(name)).second) {
            Fail("library id " + std::to_string(id) + " is defined twice");
        }
    }

    // `forWhat` names the user of the library; called only for the message.
    template <class Describe>
    void CheckLibrary(std::int32_t id, Describe forWhat) const {
        if (!graph_.libraries.contains(id)) {
            Fail(forWhat() + " names library id " + std::to_string(id) +
                 ", which no earlier BinaryLibrary record defines");
        }
    }

    // `member` names the member the type belongs to (none for an array's element type).
    MemberType ReadTypeInfo(BinaryType binaryType, const ClassInfo* info, std::size_t member) {
        MemberType type;
        type.binaryType = binaryType;
        // Some kinds are followed by more data: a primitive type, a class name, or a class name
        // and library id. The rest have none, so the default branch must read nothing, or what
        // follows would be misread.
        switch (binaryType) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                type.primitiveType = ReadPrimitiveType("a member type");
                break;
            case BinaryType::SystemClass:
                type.className = ReadString("a system class name");
                break;
            case BinaryType::Class:
                type.className = ReadString("a class name");
                type.libraryId = ReadI32("a library id");
                CheckLibrary(type.libraryId, [&] {
                    return (info ? "member '" + info->memberNames[member] + "'"
                                 : std::string("the element type")) +
                           " of class '" + type.className + "'";
                });
                break;
            default:
                break;
        }
        return type;
    }

    BinaryType ReadBinaryType(const char* what) {
        std::uint8_t type = ReadU8(what);
        // PrimitiveArray is the highest code, so a byte that passes can be cast to the enum.
        if (type > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) {
            Fail(std::string(what) + " has the invalid binary type " + std::to_string(type));
        }
        return static_cast<BinaryType>(type);
    }

    // Reads a class, array or string record whose type byte has been read. Adds the object to
    // the graph and returns its id; `frame` receives the values still to read, if any.
    std::int32_t ParseObject(std::optional<Frame>& frame) {
        const auto type = static_cast<RecordType>(recordType_);
        switch (type) {
            case RecordType::BinaryObjectString: {
                std::int32_t id = ReadObjectId("the object id");
                std::string text = ReadString("the string");
                AddObject(id, StringObject{std::move(text)});
                return id;
            }
            case RecordType::ClassWithId:
                return ParseClassWithId(frame);
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::SystemClassWithMembersAndTypes:
                return ParseClass(frame);
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembers:
                // Fail does not return, so control cannot run on into the array case below.
                Fail("class records without member types are not supported");
            case RecordType::ArraySinglePrimitive:
                return ParseArraySinglePrimitive();
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
                return ParseSingleArray(frame);
            case RecordType::BinaryArray:
                return ParseBinaryArray(frame);
            default:
                FailUnexpected("where an object should start");
        }
    }

    Object& AddObject(std::int32_t id, ObjectBody body) {
        // Tested before adding, so the graph stops at exactly maxObjects objects.
        if (graph_.Size() >= limits_.maxObjects) {
            Fail("the stream holds more than " + std::to_string(limits_.maxObjects) +
                 " objects, the reader's limit");
        }
        Object& object = graph_.Add(id, std::move(body));
        // Both fields must still describe the object's own record. That holds for arrays whose
        // primitive values were read first, since reading those values leaves them alone.
        object.recordType = static_cast<RecordType>(recordType_);
        object.offset = recordStart_;
        // A changed address means the vector reallocated and the pointers in the open frames are
        // stale. They must be rebuilt before a frame is used again, or values would be written to
        // freed memory.
        if (graph_.Objects().data() != objectsData_) {
            objectsData_ = graph_.Objects().data();
            for (Frame& frame : stack_) Refresh(frame);
        }
        return object;
    }

    void Refresh(Frame& frame) {
        Object& object = graph_.At(frame.objectIndex);
        // Frames are made for class objects, single arrays and binary arrays alone, so the last
        // branch may assume a BinaryArray.
        if (auto* instance = std::get_if<ClassObject>(&object.body)) {
            frame.values = &instance->members;
        } else if (auto* single = std::get_if<SingleArray>(&object.body)) {
            frame.values = &single->elements;
        } else {
            auto& array = std::get<BinaryArray>(object.body);
            frame.values = &array.elements;
            // Here the type lives inside the object and moves with it. Class frames point into the
            // shared ClassInfo and single arrays at static types, so their `types` stay valid.
            frame.types = &array.elementType;
        }
    }

    Frame ClassFrame(Object& object, const ClassInfo& info) {
        auto& classObject = std::get<ClassObject>(object.body);
        Frame frame;
        // Assumes `object` is the one just added; another Add in between would make this index
        // name the wrong object.
        frame.objectIndex = graph_.Size() - 1;
        frame.values = &classObject.members;
        frame.types = info.memberTypes.data();
        frame.classInfo = &info;
        frame.count = info.memberTypes.size();
        frame.objectId = object.id;
        frame.recordType = recordType_;
        frame.recordStart = recordStart_;
        return frame;
    }

    std::int32_t ParseClass(std::optional<Frame>& frame) {
        const bool system = recordType_ == Byte(RecordType::SystemClassWithMembersAndTypes);
        std::int32_t id = ReadObjectId("the object id");
        auto info = std::make_shared<ClassInfo>();
        info->name = ReadString("the class name");
        std::int32_t count = ReadCount("the member count");
        // Each member takes at least a name length byte and a type byte, so a count beyond the
        // remaining bytes cannot be honest, and reserving for it would let a short stream
        // allocate a lot.
        if (static_cast<std::size_t>(count) > Remaining() / 2) {
            Fail("the member count " + std::to_string(count) +
                 " is larger than the remaining data can hold");
        }
        // The declarations are charged here and the values again in AddClass, so one class record
        // with 10 members uses 20 of the budget.
        CountMembers(static_cast<std::size_t>(count), "the member declarations");
        info->memberNames.reserve(count);
        for (std::int32_t i = 0; i < count; ++i) {
            info->memberNames.push_back(ReadString("a member name"));
        }
        // The stream lists the type bytes of all members first and their extra data afterwards, so
        // the bytes have to be held until the second loop.
        std::vector<BinaryType> binaryTypes;
        binaryTypes.reserve(count);
        for (std::int32_t i = 0; i < count; ++i) {
            binaryTypes.push_back(ReadBinaryType("a member"));
        }
        info->memberTypes.reserve(count);
        for (std::int32_t i = 0; i < count; ++i) {
            info->memberTypes.push_back(ReadTypeInfo(binaryTypes[i], info.get(), i));
        }
        // A system class has no library id in the stream; its libraryId stays none.
        if (!system) {
            std::int32_t libraryId = ReadI32("the library id");
            CheckLibrary(libraryId, [&] { return "class '" + info->name + "'"; });
            info->libraryId = libraryId;
        }
        AddClass(id, std::move(info), frame);
        return id;
    }

    std::int32_t ParseClassWithId(std::optional<Frame>& frame) {
        std::int32_t id = ReadObjectId("the object id");
        std::int32_t metadataId = ReadI32("the metadata id");
        // Any class object read before (or being read) carries the metadata.
        const Object* earlier = graph_.Find(metadataId);
        // Null both when the id is unknown and when it belongs to a string or an array. The object
        // found may itself have come from a ClassWithId, since it shares the same ClassInfo.
        const auto* instance = earlier ? std::get_if<ClassObject>(&earlier->body) : nullptr;
        if (!instance) {
            Fail("metadata id " + std::to_string(metadataId) +
                 " names no class record read before it");
        }
        // The shared_ptr is copied into the parameter before anything is added. `instance` points
        // into the graph and may be stale once AddObject has run.
        AddClass(id, instance->info, frame);
        return id;
    }

    void AddClass(std::int32_t id, std::shared_ptr<const ClassInfo> info,
                  std::optional<Frame>& frame) {
        // Taken before `info` is moved away. The reference stays good because the stored object
        // then owns the same ClassInfo.
        const ClassInfo& metadata = *info;
        const std::size_t count = metadata.memberTypes.size();
        // Every member value takes at least one byte of its own, and so does every member of the
        // objects still open that has not started. Checking both together keeps a chain of short
        // records, each declaring many members, from holding room for far more values than the
        // data can carry.
        if (count > Remaining() || unstartedMembers_ > Remaining() - count) {
            Fail("the " + std::to_string(count) + " member values of class '" + metadata.name +
                 "' cannot fit the remaining data (" + std::to_string(Remaining()) +
                 " bytes remain for them and " + std::to_string(unstartedMembers_) +
                 " more members)");
        }
        CountMembers(count, "the member values");
        Object& object = AddObject(id, ClassObject{std::move(info), {}});
        // A class without members is complete already, so it gets no frame and nothing is added to
        // unstartedMembers_.
        if (count == 0) return;
        std::get<ClassObject>(object.body).members.reserve(count);
        // Run and ParseSlot take this down again by one as each member starts.
        unstartedMembers_ += count;
        frame = ClassFrame(object, metadata);
    }

    std::int32_t ParseArraySinglePrimitive() {
        std::int32_t id = ReadObjectId("the object id");
        std::int32_t length = ReadCount("the array length");
        PrimitiveType type = ReadPrimitiveType("the array");
        std::size_t size = FixedPrimitiveSize(type);
        // Char and Decimal elements take at least one byte each.
        std::uint64_t needed = static_cast<std::uint64_t>(length) * (size == 0 ? 1 : size);
        if (needed > Remaining()) {
            Fail("an array of " + std::to_string(length) + " " + PrimitiveTypeName(type) +
                 " values runs past the end of the data (" + std::to_string(Remaining()) +
                 " bytes remain)");
        }
        CountElements(static_cast<std::uint64_t>(length));
        PrimitiveArray array;
        array.elementType = type;
        array.values.reserve(length);
        for (std::int32_t i = 0; i < length; ++i) {
            // Primitive values hold no nested records, so the array is read in full here and added
            // complete, without a frame.
            array.values.push_back(ReadPrimitiveValue(type));
        }
        AddObject(id, std::move(array));
        return id;
    }

    std::int32_t ParseSingleArray(std::optional<Frame>& frame) {
        const bool strings = recordType_ == Byte(RecordType::ArraySingleString);
        std::int32_t id = ReadObjectId("the object id");
        std::int32_t length = ReadCount("the array length");
        // The length is not compared with the remaining bytes, because one short null run can
        // stand for many elements; the element limit is what bounds it.
        CountElements(static_cast<std::uint64_t>(length));
        Object& object = AddObject(id, SingleArray{strings, {}});
        auto& array = std::get<SingleArray>(object.body);
        // Reserves little up front, since the length is not yet backed by data; the vector grows
        // as elements arrive.
        array.elements.reserve(std::min<std::int32_t>(length, 64));
        // Static because the frame keeps a pointer to the type after this method has returned.
        static const MemberType kObjectType{BinaryType::Object, PrimitiveType::None, {}, 0};
        static const MemberType kStringType{BinaryType::String, PrimitiveType::None, {}, 0};
        if (length > 0) {
            Frame next;
            next.objectIndex = graph_.Size() - 1;
            next.values = &array.elements;
            next.types = strings ? &kStringType : &kObjectType;
            next.count = static_cast<std::size_t>(length);
            next.objectId = id;
            next.stringsOnly = strings;
            next.recordType = recordType_;
            next.recordStart = recordStart_;
            frame = next;
        }
        return id;
    }

    std::int32_t ParseBinaryArray(std::optional<Frame>& frame) {
        std::int32_t id = ReadObjectId("the object id");
        std::uint8_t shape = ReadU8("the array type");
        if (shape > static_cast<std::uint8_t>(BinaryArrayType::RectangularOffset)) {
            Fail("invalid array type " + std::to_string(shape));
        }
        BinaryArray array;
        array.arrayType = static_cast<BinaryArrayType>(shape);
        std::int32_t rank = ReadI32("the rank");
        if (rank < 1 || rank > 32) Fail("rank " + std::to_string(rank) + " is not 1 to 32");
        // The element count is the product over the dimensions: lengths 3 and 4 give 12. One zero
        // length makes it 0, even after an overflow, as such an array is empty.
        std::uint64_t total = 1;
        for (std::int32_t i = 0; i < rank; ++i) {
            std::int32_t length = ReadCount("an array length");
            array.lengths.push_back(length);
            // Saturating keeps the product from wrapping; CountElements refuses it anyway.
            const auto factor = static_cast<std::uint64_t>(length);
            // The zero test also protects the division. Dividing the maximum finds an overflow
            // before the multiplication could wrap.
            if (factor != 0 && total > std::numeric_limits<std::uint64_t>::max() / factor) {
                total = std::numeric_limits<std::uint64_t>::max();
            } else {
                total *= factor;
            }
        }
        const bool offsets = array.arrayType == BinaryArrayType::SingleOffset ||
                             array.arrayType == BinaryArrayType::JaggedOffset ||
                             array.arrayType == BinaryArrayType::RectangularOffset;
        // Lower bounds come after all the lengths, one per dimension, and may be negative, so they
        // are read without the count check.
        if (offsets) {
            for (std::int32_t i = 0; i < rank; ++i) {
                array.lowerBounds.push_back(ReadI32("a lower bound"));
            }
        }
        BinaryType elementType = ReadBinaryType("the element type");
        array.elementType = ReadTypeInfo(elementType, nullptr, 0);
        // Must precede the cast and the reserve below, which rely on the total being within the
        // limit.
        CountElements(total);
        std::size_t count = static_cast<std::size_t>(total);
        if (elementType == BinaryType::Primitive) {
            std::size_t size = FixedPrimitiveSize(array.elementType.primitiveType);
            // Dividing the remaining bytes avoids multiplying count by size. A size of 0 stands
            // for a type of varying length, whose values take at least one byte each.
            if (count > Remaining() / (size == 0 ? 1 : size)) {
                Fail("an array of " + std::to_string(count) + " " +
                     PrimitiveTypeName(array.elementType.primitiveType) +
                     " values runs past the end of the data (" + std::to_string(Remaining()) +
                     " bytes remain)");
            }
            array.elements.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                // Primitive elements are packed without record bytes, so they are read at once and
                // the array needs no frame.
                array.elements.push_back(ReadPrimitiveValue(array.elementType.primitiveType));
            }
            AddObject(id, std::move(array));
            return id;
        }
        Object& object = AddObject(id, std::move(array));
        // `array` has been moved from; the frame must point into the stored copy, including its
        // element type.
        auto& stored = std::get<BinaryArray>(object.body);
        if (count > 0) {
            stored.elements.reserve(std::min<std::size_t>(count, 64));
            Frame next;
            next.objectIndex = graph_.Size() - 1;
            next.values = &stored.elements;
            next.types = &stored.elementType;
            next.count = count;
            next.objectId = id;
            next.stringsOnly = stored.elementType.binaryType == BinaryType::String;
            next.recordType = recordType_;
            next.recordStart = recordStart_;
            frame = next;
        }
        return id;
    }

    std::string SlotName(const Frame& frame) const {
        if (frame.IsClass()) {
            // Names the slot about to be filled, so it must be called before the value is
            // appended; afterwards it would name the next one.
            return "member '" + frame.classInfo->memberNames[frame.values->size()] +
                   "' of class '" + frame.classInfo->name + "' (object " +
                   std::to_string(frame.objectId) + ")";
        }
        return "element " + std::to_string(frame.values->size()) + " of array object " +
               std::to_string(frame.objectId);
    }

    void Push(const Frame& frame) { stack_.push_back(frame); }

    // Reads the record (after any BinaryLibrary records) that gives the next member value or
    // array element(s) of the innermost open object.
    void ParseSlot() {
        // Library records may stand before a value. They fill no slot, so the loop goes on to the
        // record after them.
        for (;;) {
            BeginRecord("where a value should start");
            if (recordType_ != Byte(RecordType::BinaryLibrary)) break;
            ParseLibrary();
        }
        Frame& frame = stack_.back();
        // Done before a nested object is parsed, so that the room check in AddClass counts just
        // the members that still wait, not the one being read.
        if (frame.IsClass()) --unstartedMembers_;
        const auto type = static_cast<RecordType>(recordType_);
        switch (type) {
            case RecordType::ObjectNull:
                frame.values->push_back(NullValue{});
                return;
            case RecordType::ObjectNullMultiple256:
            case RecordType::ObjectNullMultiple: {
                // A run covers consecutive array elements; a class member that is null takes a
                // single ObjectNull.
                if (frame.IsClass()) FailUnexpected("for " + SlotName(frame));
                // The short form carries its count in one byte, the other in four.
                std::size_t count = type == RecordType::ObjectNullMultiple256
                                        ? ReadU8("the null count")
                                        : static_cast<std::size_t>(ReadCount("the null count"));
                std::size_t room = frame.count - frame.values->size();
                // An empty run would fill no slot. With 5 elements and 3 already read, a run of 2
                // fits and a run of 3 is refused.
                if (count == 0 || count > room) {
                    Fail("a run of " + std::to_string(count) + " nulls does not fit the " +
                         std::to_string(room) + " elements left in array object " +
                         std::to_string(frame.objectId));
                }
                frame.values->insert(frame.values->end(), count, NullValue{});
                return;
            }
            case RecordType::MemberReference: {
                std::int32_t id = ReadI32("the referenced id");
                // The target may not exist yet, so the id is kept together with the offset of this
                // record, which the error names if it never turns up.
                references_.push_back({id, recordStart_});
                frame.values->push_back(Reference{id});
                return;
            }
            case RecordType::MemberPrimitiveTyped: {
                // The value brings its own primitive type, which suits a slot declared as an
                // object but not an element of a string array.
                if (frame.stringsOnly) FailUnexpected("for " + SlotName(frame));
                PrimitiveType primitive = ReadPrimitiveType("the value");
                frame.values->push_back(ReadPrimitiveValue(primitive));
                return;
            }
            default:
                break;
        }
        const bool isString = recordType_ == Byte(RecordType::BinaryObjectString);
        // A string is accepted in any slot that reaches this point; a class or an array is refused
        // where elements must be strings.
        if (!isString &&
            (frame.stringsOnly || (!IsClassRecord(recordType_) && !IsArrayRecord(recordType_)))) {
            FailUnexpected("for " + SlotName(frame));
        }
        // The parent's value is stored before the child frame is pushed, to keep member order;
        // adding the child may have moved the parent's values, which the frame tracks.
        std::optional<Frame> child;
        std::int32_t id = ParseObject(child);
        frame.values->push_back(Reference{id});
        // Comes last because growing stack_ can invalidate `frame`, which refers to an element of
        // it.
        if (child) Push(*child);
    }

    void ResolveReferences() const {
        for (const auto& [id, offset] : references_) {
            if (!graph_.Find(id)) {
                // The text ends with a comma because the record name is appended right after it.
                throw ReadError("reference to object " + std::to_string(id) +
                                    ", which the stream never defines,",
                                Byte(RecordType::MemberReference), offset);
            }
        }
    }

    std::span<const std::uint8_t> data_;
    ReadLimits limits_;
    // Index of the next unread byte. It does not pass the end of the data, so Remaining cannot
    // wrap.
    std::size_t pos_ = 0;
    // Where the current record's type byte lies. Together with recordType_ it is set by
    // BeginRecord, and by Run for primitive members.
    std::size_t recordStart_ = 0;
    std::uint8_t recordType_ = 0;
    // Running totals against maxArrayElements and maxMembers for the whole stream, not per object.
    std::size_t elementsUsed_ = 0;
    std::size_t membersUsed_ = 0;
    // Members of the open class objects whose values have not started yet.
    std::size_t unstartedMembers_ = 0;
    Graph graph_;
    // The address of the graph's objects when the frames were last refreshed; compared in
    // AddObject to notice a move.
    const Object* objectsData_ = nullptr;
    std::vector<std::pair<std::int32_t, std::size_t>> references_;
    // Open objects from outermost to innermost; values go to the last one.
    std::vector<Frame> stack_;
};

}  // namespace

// The base class is initialized before the members, so the message is formatted while `problem` is
// still intact and it is moved away afterwards.
ReadError::ReadError(std::string problem, std::optional<std::uint8_t> recordType,
                     std::size_t offset)
    : std::runtime_error(FormatReadError(problem, recordType, offset)),
      problem_(std::move(problem)),
      recordType_(recordType),
      offset_(offset) {}

Graph Read(std::span<const std::uint8_t> data, const ReadLimits& limits) {
    // The limits keep an honest machine from running out; should it run out anyway, the stream
    // is still only unreadable, never the end of the program.
    try {
        // A ReadError from the parser matches neither handler below and reaches the caller
        // unchanged.
        return Parser(data, limits).Run();
    } catch (const std::bad_alloc&) {
        throw ReadError("the stream needs more memory than is available", std::nullopt, 0);
    } catch (const std::length_error&) {
        // Containers throw length_error when asked for more than their maximum size; it does not
        // derive from bad_alloc, so it needs its own handler.
        throw ReadError("the stream needs more memory than is available", std::nullopt, 0);
    }
}

}  // namespace engine::nrbf
