/*
 * Converts a progress record to and from the bytes of its save file. Encoding goes straight
 * through WriteCanonical. Decoding tries ReadCanonical first; when that declines, the bytes are
 * read into an object graph, and Decoder walks it from the root, checking each class, member and
 * type before copying the value out. PlayerDataToGraph builds the same kind of graph from a
 * record. The library name given to each direction selects the schema and decides which classes
 * the decoder takes for the game's own.
 */
#include "game/persistence/SaveFormat.h"

#include <algorithm>
#include <memory>
#include <new>

#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"
#include "game/persistence/CanonicalCodec.h"
#include "game/persistence/SaveSchema.h"

#ifndef CARFACTORY_GAME_LIBRARY_NAME
// A build can define another name before this point. The decoder compares just the part that
// LibrarySimpleName keeps, so files need not match the full text.
#define CARFACTORY_GAME_LIBRARY_NAME \
    "CarFactory.Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"
#endif

namespace game {

namespace nrbf = engine::nrbf;

namespace {

using save_format::HashValues;
using save_format::kListPrefix;
using save_format::kListSuffix;
using save_format::kMaxRecordBytes;
using save_format::Schema;
using save_format::SchemaFor;
using save_format::ValueIds;

// Turns one graph into one record. It holds a reference to the graph and a view of the library
// name, so both must outlive it. The byte count in recordBytes_ is never reset, so each record
// needs a decoder of its own.
class Decoder {
public:
    Decoder(const nrbf::Graph& graph, std::string_view libraryName)
        : graph_(graph), library_(nrbf::LibrarySimpleName(libraryName)) {}

    PlayerData Run() {
        const nrbf::Object& root = *graph_.Find(graph_.rootId);
        const nrbf::ClassObject& player =
            ExpectClass(root, "PlayerData", [] { return std::string("the root"); });
        PlayerData data;
        const nrbf::Object& settingsObject = Target(root, player, "settingValues");
        const nrbf::ClassObject& settings = ExpectClass(
            settingsObject, "SettingScript", [] { return std::string("member 'settingValues'"); });
        data.settingValues.isMusicSoundOn = Boolean(settingsObject, settings, "isMusicSoundOn");
        data.settingValues.iseffectSoundOn = Boolean(settingsObject, settings, "iseffectSoundOn");
        data.totalCoins = Int32(root, player, "totalCoins");
        data.unlockedLevels = Int32(root, player, "unlockedLevels");
        data.vehicles = Vehicles(root, player);
        data.rateUs = Boolean(root, player, "rateUs");
        return data;
    }

private:
    // The offset goes both into the message and into the exception, so a caller can use it without
    // parsing the text.
    [[noreturn]] static void Fail(const std::string& problem, const nrbf::Object& at) {
        throw SaveFormatError(problem + " in " + nrbf::RecordTypeName(at.recordType) +
                                  " record at offset " + std::to_string(at.offset),
                              at.offset);
    }

    static std::string Describe(const nrbf::Object& object) {
        if (const auto* instance = std::get_if<nrbf::ClassObject>(&object.body)) {
            return "an object of class '" + instance->info->name + "'";
        }
        if (std::holds_alternative<nrbf::StringObject>(object.body)) return "a string";
        if (const auto* array = std::get_if<nrbf::PrimitiveArray>(&object.body)) {
            return "an array of " + nrbf::PrimitiveTypeName(array->elementType);
        }
        // Reached by a body that is no class object, string or primitive array, such as the
        // BinaryArray that holds the list's vehicles.
        return "an array of objects";
    }

    bool InGameLibrary(std::int32_t libraryId) const {
        // An id that is not in the graph's library table counts as another library, so the caller
        // reports a mismatch instead of reading past the end of the table.
        auto it = graph_.libraries.find(libraryId);
        return it != graph_.libraries.end() && nrbf::LibrarySimpleName(it->second) == library_;
    }

    std::string GameLibraryText() const { return "library '" + std::string(library_) + "'"; }

    // `what` names the object; called only for the message.
    template <class What>
    const nrbf::ClassObject& ExpectClass(const nrbf::Object& object, std::string_view className,
                                         What what) const {
        const auto* instance = std::get_if<nrbf::ClassObject>(&object.body);
        if (!instance || instance->info->name != className) {
            Fail(what() + " is " + Describe(object) + ", not a " + std::string(className), object);
        }
        // A class object with no library id is refused as well, so a system class that happens to
        // carry the right name does not pass for the game's.
        if (!instance->info->libraryId || !InGameLibrary(*instance->info->libraryId)) {
            Fail(what() + " is a " + std::string(className) + " from another library than " +
                     GameLibraryText(),
                 object);
        }
        return *instance;
    }

    static const nrbf::Value& Member(const nrbf::Object& owner, const nrbf::ClassObject& instance,
                                     std::string_view name) {
        // Members are found by name, so the order in which a file declares them does not matter,
        // and members the decoder does not ask for are ignored.
        const nrbf::Value* value = instance.Member(name);
        if (!value) {
            Fail("class '" + instance.info->name + "' has no member '" + std::string(name) + "'",
                 owner);
        }
        return *value;
    }

    static bool Boolean(const nrbf::Object& owner, const nrbf::ClassObject& instance,
                        std::string_view name) {
        const auto* value = std::get_if<nrbf::Primitive>(&Member(owner, instance, name));
        // The result of AsBoolean is tested for being present, not for its value, so a stored
        // false passes. A null or a reference already fails the get_if above.
        if (!value || !value->AsBoolean()) {
            Fail("member '" + std::string(name) + "' is not a Boolean", owner);
        }
        return *value->AsBoolean();
    }

    static std::int32_t Int32(const nrbf::Object& owner, const nrbf::ClassObject& instance,
                              std::string_view name) {
        const auto* value = std::get_if<nrbf::Primitive>(&Member(owner, instance, name));
        // As in Boolean, presence is tested and not the value: a stored 0 is accepted, while a
        // number of another primitive type is refused.
        if (!value || !value->AsInt32()) {
            Fail("member '" + std::string(name) + "' is not an Int32", owner);
        }
        return *value->AsInt32();
    }

    // The object a member refers to, or null when the member is null.
    const nrbf::Object* OptionalTarget(const nrbf::Object& owner, const nrbf::ClassObject& instance,
                                       std::string_view name) const {
        const nrbf::Value& value = Member(owner, instance, name);
        if (std::holds_alternative<nrbf::NullValue>(value)) return nullptr;
        const auto* reference = std::get_if<nrbf::Reference>(&value);
        if (!reference) Fail("member '" + std::string(name) + "' holds a primitive value", owner);
        // The reader resolved every reference, so the target exists.
        return graph_.Find(reference->id);
    }

    const nrbf::Object& Target(const nrbf::Object& owner, const nrbf::ClassObject& instance,
                               std::string_view name) const {
        // For members the record cannot do without: settingValues, vehicles and the list's _items.
        // A vehicle's name and specs go through OptionalTarget instead, because null is a legal
        // value there.
        const nrbf::Object* target = OptionalTarget(owner, instance, name);
        if (!target) Fail("member '" + std::string(name) + "' is null", owner);
        return *target;
    }

    bool IsVehicleList(const std::string& className) const {
        std::string_view name = className;
        if (!name.starts_with(kListPrefix) || !name.ends_with(kListSuffix)) return false;
        name.remove_prefix(kListPrefix.size());
        name.remove_suffix(kListSuffix.size());
        const std::size_t comma = name.find(',');
        if (comma == std::string_view::npos) return false;
        std::string_view type = name.substr(0, comma);
        while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
        return type == "VehicleData" && nrbf::LibrarySimpleName(name.substr(comma + 1)) == library_;
    }

    SerializedList<VehicleData> Vehicles(const nrbf::Object& root,
                                         const nrbf::ClassObject& player) const {
        const nrbf::Object& listObject = Target(root, player, "vehicles");
        const auto* list = std::get_if<nrbf::ClassObject>(&listObject.body);
        // The list is a system class, so here a library id is a reason to refuse, the reverse of
        // the rule in ExpectClass.
        if (!list || list->info->libraryId || !IsVehicleList(list->info->name)) {
            Fail("member 'vehicles' is " + Describe(listObject) +
                     ", not a system list of VehicleData from " + GameLibraryText(),
                 listObject);
        }
        SerializedList<VehicleData> result;
        const std::int32_t size = Int32(listObject, *list, "_size");
        result.version = Int32(listObject, *list, "_version");
        const nrbf::Object& storageObject = Target(listObject, *list, "_items");
        const auto* storage = std::get_if<nrbf::BinaryArray>(&storageObject.body);
        if (!storage || storage->arrayType != nrbf::BinaryArrayType::Single ||
            storage->lengths.size() != 1 ||
            storage->elementType.binaryType != nrbf::BinaryType::Class ||
            storage->elementType.className != "VehicleData" ||
            !InGameLibrary(storage->elementType.libraryId)) {
            Fail("the list's storage is " + Describe(storageObject) +
                     ", not a one-dimensional array of VehicleData",
                 storageObject);
        }
        result.capacity = storage->lengths[0];
        // The count comes from the file and is signed. This test comes before the casts to size_t,
        // where -1 would become a huge number, and keeps the loop's index below the declared
        // length. With 4 slots, sizes 0 to 4 pass and 5 fails.
        if (size < 0 || size > result.capacity) {
            Fail("the list's _size " + std::to_string(size) + " does not fit its storage of " +
                     std::to_string(result.capacity) + " slots",
                 listObject);
        }
        // A list may name one vehicle object many times, each a copy of its own: they count
        // against the record's limit before room is made for them.
        Hold(static_cast<std::size_t>(size) * sizeof(VehicleData), listObject);
        result.items.reserve(static_cast<std::size_t>(size));
        // Slots from _size upward are not looked at, so whatever they hold is dropped; their
        // number survives in capacity.
        for (std::int32_t i = 0; i < size; ++i) {
            const nrbf::Value& slot = storage->elements[i];
            // The class library's lists hold null entries like any other item.
            if (std::holds_alternative<nrbf::NullValue>(slot)) {
                result.items.emplace_back();
                continue;
            }
            const auto* reference = std::get_if<nrbf::Reference>(&slot);
            if (!reference) {
                Fail("slot " + std::to_string(i) + " of the vehicle list holds a primitive value",
                     storageObject);
            }
            // Each slot is decoded by itself. Two slots that refer to one object give two
            // independent vehicles, and PlayerDataToGraph later gives them separate objects.
            result.items.push_back(Vehicle(*graph_.Find(reference->id), i));
        }
        return result;
    }

    VehicleData Vehicle(const nrbf::Object& object, std::int32_t index) const {
        const nrbf::ClassObject& vehicle =
            ExpectClass(object, "VehicleData", [&] { return "vehicle " + std::to_string(index); });
        VehicleData data;
        if (const nrbf::Object* name = OptionalTarget(object, vehicle, "vehicleName")) {
            const auto* text = std::get_if<nrbf::StringObject>(&name->body);
            if (!text) Fail("vehicleName is " + Describe(*name) + ", not a string", *name);
            // The bytes are counted before the string is copied, so a long name shared by many
            // vehicles stops at the limit instead of filling memory first.
            Hold(text->value.size(), *name);
            data.vehicleName = text->value;
        }
        data.isVehiceUnlocked = Boolean(object, vehicle, "isVehiceUnlocked");
        data.vehiclePrice = Int32(object, vehicle, "vehiclePrice");
        if (const nrbf::Object* specs = OptionalTarget(object, vehicle, "specsBarValue")) {
            const auto* array = std::get_if<nrbf::PrimitiveArray>(&specs->body);
            // The loop below dereferences AsInt32 without a test and relies on this check of the
            // element type.
            if (!array || array->elementType != nrbf::PrimitiveType::Int32) {
                Fail("specsBarValue is " + Describe(*specs) + ", not an array of Int32", *specs);
            }
            // Keeps the multiplication below from wrapping. A count over a quarter of the limit is
            // charged as the whole limit, which must fail here: Vehicles has already counted at
            // least one VehicleData, so less than the whole limit is left.
            if (array->values.size() > kMaxRecordBytes / 4) Hold(kMaxRecordBytes, *specs);
            Hold(array->values.size() * 4, *specs);
            std::vector<std::int32_t> values;
            values.reserve(array->values.size());
            for (const nrbf::Primitive& value : array->values) values.push_back(*value.AsInt32());
            data.specsBarValue = std::move(values);
        }
        return data;
    }

    // Counts what the record holds, shared names and arrays once for each vehicle that holds a
    // copy.
    void Hold(std::size_t bytes, const nrbf::Object& at) const {
        // Compared by subtraction because recordBytes_ never exceeds the limit, so the difference
        // cannot wrap, whereas a sum could. With 100 bytes left, a request for 100 is accepted and
        // one for 101 fails.
        if (bytes > kMaxRecordBytes - recordBytes_) {
            Fail("the vehicles, their names and specs values come to more than " +
                     std::to_string(kMaxRecordBytes) + " bytes",
                 at);
        }
        recordBytes_ += bytes;
    }

    const nrbf::Graph& graph_;
    std::string_view library_;
    // Mutable because the const decoding methods add to it through Hold.
    mutable std::size_t recordBytes_ = 0;
};

}  // namespace

std::string_view GameLibraryName() {
    return CARFACTORY_GAME_LIBRARY_NAME;
}

nrbf::Graph PlayerDataToGraph(const PlayerData& data, std::string_view libraryName) {
    // Must stay in scope as long as `schema` is used, since the reference SchemaFor returns may
    // point into it.
    std::unique_ptr<Schema> otherSchema;
    const Schema& schema = SchemaFor(libraryName, otherSchema);

    const auto& items = data.vehicles.items;
    nrbf::Graph graph;
    graph.rootId = 1;
    graph.libraries.emplace(save_format::kLibraryId, schema.libraryName);
    // Four objects always exist: root, settings, storage array and list. Each vehicle adds up to
    // three: itself, its name and its specs array. Two vehicles therefore reserve room for 10.
    graph.Reserve(4 + 3 * items.size());
    // Ids only need to be unique: the writer renumbers in the order it meets the objects.
    std::int32_t nextId = 3;
    auto add = [&](nrbf::ObjectBody body) { return graph.Add(nextId++, std::move(body)).id; };

    // Values are given by position, here and for the other class objects, so their order must
    // match the member order of the schema's class.
    const std::int32_t settingsId =
        add(nrbf::ClassObject{schema.settingScript,
                              {nrbf::Primitive::Boolean(data.settingValues.isMusicSoundOn),
                               nrbf::Primitive::Boolean(data.settingValues.iseffectSoundOn)}});

    // Equal names share one string object and equal specs share one array, matched by content.
    // There is at most one of each per item, hence the sizes.
    ValueIds<std::string> names(items.size());
    ValueIds<std::vector<std::int32_t>> arrays(items.size());
    nrbf::BinaryArray storage;
    storage.arrayType = nrbf::BinaryArrayType::Single;
    // Taken in 64 bits so that the item count is not narrowed before the comparison. A capacity of
    // 8 with 5 items gives 8 slots; a capacity of 4, or a negative one, gives 5.
    const std::int64_t slots =
        std::max<std::int64_t>(data.vehicles.capacity, static_cast<std::int64_t>(items.size()));
    storage.lengths = {static_cast<std::int32_t>(slots)};
    storage.elementType = schema.vehicleElement;
    storage.elements.reserve(static_cast<std::size_t>(slots));
    for (const std::optional<VehicleData>& item : items) {
        if (!item) {
            storage.elements.push_back(nrbf::NullValue{});
            continue;
        }
        const VehicleData& vehicle = *item;
        nrbf::Value name = nrbf::NullValue{};
        if (vehicle.vehicleName) {
            std::int32_t& id =
                names.Find(*vehicle.vehicleName, std::hash<std::string>{}(*vehicle.vehicleName));
            // An id of 0 marks a name not met before; real ids never are 0. Assigning through the
            // reference records the new id for later vehicles. If the first two vehicles are both
            // named "A", the first adds the string as id 4, after the settings' 3, and the second
            // reuses 4.
            if (id == 0) id = add(nrbf::StringObject{*vehicle.vehicleName});
            name = nrbf::Reference{id};
        }
        nrbf::Value specs = nrbf::NullValue{};
        // An array that is present but empty still gets an object, so it stays distinct from none,
        // which is written as null.
        if (vehicle.specsBarValue) {
            std::int32_t& id =
                arrays.Find(*vehicle.specsBarValue, HashValues(*vehicle.specsBarValue));
            if (id == 0) {
                nrbf::PrimitiveArray array;
                array.elementType = nrbf::PrimitiveType::Int32;
                array.values.reserve(vehicle.specsBarValue->size());
                for (std::int32_t value : *vehicle.specsBarValue) {
                    array.values.push_back(nrbf::Primitive::Int32(value));
                }
                id = add(std::move(array));
            }
            specs = nrbf::Reference{id};
        }
        // Added after its name and specs because it needs their ids. Vehicles are not looked up by
        // content, so equal ones stay separate objects.
        const std::int32_t vehicleId =
            add(nrbf::ClassObject{schema.vehicleData,
                                  {name, nrbf::Primitive::Boolean(vehicle.isVehiceUnlocked),
                                   nrbf::Primitive::Int32(vehicle.vehiclePrice), specs}});
        storage.elements.push_back(nrbf::Reference{vehicleId});
    }
    // Fills the unused slots with nulls, so the element count equals the length declared above: 5
    // items in 8 slots get 3 nulls.
    storage.elements.resize(static_cast<std::size_t>(slots), nrbf::NullValue{});
    const std::int32_t storageId = add(std::move(storage));

    // The second value is the number of items, null entries included, and not the number of slots;
    // the decoder reads it back as _size.
    const std::int32_t listId =
        add(nrbf::ClassObject{schema.list,
                              {nrbf::Reference{storageId},
                               nrbf::Primitive::Int32(static_cast<std::int32_t>(items.size())),
                               nrbf::Primitive::Int32(data.vehicles.version)}});

    // The root is added last because it refers to the settings and the list, whose ids are known
    // only now. Its id 1 was kept free by starting nextId at 3.
    graph.Add(
        1, nrbf::ClassObject{schema.playerData,
                             {nrbf::Reference{settingsId}, nrbf::Primitive::Int32(data.totalCoins),
                              nrbf::Primitive::Int32(data.unlockedLevels), nrbf::Reference{listId},
                              nrbf::Primitive::Boolean(data.rateUs)}});
    return graph;
}

PlayerData GraphToPlayerData(const nrbf::Graph& graph, std::string_view libraryName) {
    // Decoder::Run dereferences the root without a test, so a graph lacking one has to be stopped
    // here. No record is at fault, so the error carries no offset.
    if (!graph.Find(graph.rootId)) {
        throw SaveFormatError("the graph has no root object", std::nullopt);
    }
    return Decoder(graph, libraryName).Run();
}

std::vector<std::uint8_t> EncodePlayerData(const PlayerData& data, std::string_view libraryName) {
    std::unique_ptr<Schema> otherSchema;
    std::vector<std::uint8_t> bytes;
    save_format::WriteCanonical(data, SchemaFor(libraryName, otherSchema), bytes);
    return bytes;
}

PlayerData DecodePlayerData(std::span<const std::uint8_t> bytes, std::string_view libraryName) {
    std::unique_ptr<Schema> otherSchema;
    PlayerData data;
    // Files in the save format's own layout take the direct path; any other layout, and any
    // damaged file, the graph path, which reads them all and names what is wrong.
    try {
        if (save_format::ReadCanonical(bytes, SchemaFor(libraryName, otherSchema), data)) {
            return data;
        }
        // What the direct path got before it gave up is not needed on the graph path.
        data = PlayerData{};
        const nrbf::Graph graph = nrbf::Read(bytes);
        // The record holds copies of the strings and numbers, so nothing in it refers to the
        // graph, which ends with this block.
        return GraphToPlayerData(graph, libraryName);
    } catch (const nrbf::ReadError& error) {
        // DecodeSaveBytes catches just SaveFormatError, so the reader's own error has to be
        // translated; its offset is passed on.
        throw SaveFormatError(error.what(), error.Offset());
    } catch (const std::bad_alloc&) {
        // Whatever runs out of memory on the way, the file is what cannot be read.
        throw SaveFormatError("the file needs more memory than is available", std::nullopt);
    }
}

}  // namespace game
