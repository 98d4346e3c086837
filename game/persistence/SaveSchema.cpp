/*
 * Describes the save file's classes for one library name in two matching forms: ClassInfo objects
 * for the graph path and ready-made record bytes for the direct path. The constructor fills the
 * ClassInfo objects first and serialises them afterwards, so both forms come from one description.
 * SchemaFor picks between a schema shared by the whole process and one built for the caller, and
 * HashValues serves the lookup of equal arrays.
 */
#include "game/persistence/SaveSchema.h"

#include "game/persistence/SaveFormat.h"

namespace game::save_format {

namespace nrbf = engine::nrbf;

namespace {

// The element type sits inside the double brackets together with its library, so library L gives a
// name ending in [[VehicleData, L]].
std::string ListClassName(std::string_view libraryName) {
    std::string name(kListPrefix);
    name += "VehicleData, ";
    name += libraryName;
    name += kListSuffix;
    return name;
}

nrbf::MemberType PrimitiveMember(nrbf::PrimitiveType type) {
    return {nrbf::BinaryType::Primitive, type, {}, 0};
}

// Lowest byte first on every host: 2 becomes 02 00 00 00 and -1 becomes FF FF FF FF.
void I32(std::vector<std::uint8_t>& out, std::int32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
}

// The length counts bytes, not characters, and goes out seven bits at a time, lowest first, with
// the high bit set while more follow. A length of 300 becomes AC 02, and empty text is a single
// 00.
void LengthPrefixed(std::vector<std::uint8_t>& out, std::string_view text) {
    auto length = static_cast<std::uint32_t>(text.size());
    while (length >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(length | 0x80));
        length >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), text.begin(), text.end());
}

// A class record's metadata as the binary-format writer lays it out, libraries numbered as in
// the file (the schema's only library is kLibraryId).
std::vector<std::uint8_t> Metadata(const nrbf::ClassInfo& info) {
    std::vector<std::uint8_t> out;
    LengthPrefixed(out, info.name);
    I32(out, static_cast<std::int32_t>(info.memberNames.size()));
    for (const std::string& name : info.memberNames) LengthPrefixed(out, name);
    // The type codes of all members come before the first extra detail, so the two loops cannot be
    // merged.
    for (const nrbf::MemberType& type : info.memberTypes)
        out.push_back(static_cast<std::uint8_t>(type.binaryType));
    for (const nrbf::MemberType& type : info.memberTypes) {
        switch (type.binaryType) {
            case nrbf::BinaryType::Primitive:
            case nrbf::BinaryType::PrimitiveArray:
                out.push_back(static_cast<std::uint8_t>(type.primitiveType));
                break;
            case nrbf::BinaryType::SystemClass:
                LengthPrefixed(out, type.className);
                break;
            case nrbf::BinaryType::Class:
                LengthPrefixed(out, type.className);
                I32(out, kLibraryId);
                break;
            default:
                break;
        }
    }
    // The list is a system class without a library id, so its metadata ends with the member
    // details.
    if (info.libraryId) I32(out, kLibraryId);
    return out;
}

}  // namespace

Schema::Schema(std::string_view library) : libraryName(library) {
    using nrbf::BinaryType;
    using nrbf::PrimitiveType;
    // Names and types pair up by position and reach the file as they stand, so a changed spelling
    // or order changes the save format.
    playerData = std::make_shared<nrbf::ClassInfo>(
        nrbf::ClassInfo{"PlayerData",
                        kLibraryId,
                        {"settingValues", "totalCoins", "unlockedLevels", "vehicles", "rateUs"},
                        {{BinaryType::Class, PrimitiveType::None, "SettingScript", kLibraryId},
                         PrimitiveMember(PrimitiveType::Int32),
                         PrimitiveMember(PrimitiveType::Int32),
                         {BinaryType::SystemClass, PrimitiveType::None, ListClassName(library), 0},
                         PrimitiveMember(PrimitiveType::Boolean)}});
    settingScript = std::make_shared<nrbf::ClassInfo>(nrbf::ClassInfo{
        "SettingScript",
        kLibraryId,
        {"isMusicSoundOn", "iseffectSoundOn"},
        {PrimitiveMember(PrimitiveType::Boolean), PrimitiveMember(PrimitiveType::Boolean)}});
    list = std::make_shared<nrbf::ClassInfo>(
        nrbf::ClassInfo{ListClassName(library),
                        std::nullopt,
                        {"_items", "_size", "_version"},
                        {{BinaryType::Class, PrimitiveType::None, "VehicleData[]", kLibraryId},
                         PrimitiveMember(PrimitiveType::Int32),
                         PrimitiveMember(PrimitiveType::Int32)}});
    vehicleData = std::make_shared<nrbf::ClassInfo>(
        nrbf::ClassInfo{"VehicleData",
                        kLibraryId,
                        {"vehicleName", "isVehiceUnlocked", "vehiclePrice", "specsBarValue"},
                        {{BinaryType::String, PrimitiveType::None, {}, 0},
                         PrimitiveMember(PrimitiveType::Boolean),
                         PrimitiveMember(PrimitiveType::Int32),
                         {BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, 0}}});
    vehicleElement = {BinaryType::Class, PrimitiveType::None, "VehicleData", kLibraryId};

    libraryRecord.push_back(static_cast<std::uint8_t>(nrbf::RecordType::BinaryLibrary));
    I32(libraryRecord, kLibraryId);
    LengthPrefixed(libraryRecord, libraryName);
    playerDataMetadata = Metadata(*playerData);
    settingScriptMetadata = Metadata(*settingScript);
    listMetadata = Metadata(*list);
    vehicleDataMetadata = Metadata(*vehicleData);
    // Five bytes: the array type, then a rank of 1 as an Int32.
    storageShape = {static_cast<std::uint8_t>(nrbf::BinaryArrayType::Single)};
    I32(storageShape, 1);
    storageElementType = {static_cast<std::uint8_t>(BinaryType::Class)};
    LengthPrefixed(storageElementType, vehicleElement.className);
    I32(storageElementType, kLibraryId);
}

// A matching name leaves other untouched. Otherwise the result lives in other, and a later call
// that refills the same pointer destroys it.
const Schema& SchemaFor(std::string_view libraryName, std::unique_ptr<Schema>& other) {
    static const Schema game(GameLibraryName());
    if (libraryName == game.libraryName) return game;
    other = std::make_unique<Schema>(libraryName);
    return *other;
}

// The result depends on the order of the values. Two arrays with the same hash do no harm, because
// ValueIds compares the values themselves.
std::size_t HashValues(const std::vector<std::int32_t>& values) {
    // FNV-1a over the values; it only needs to spread a few short arrays.
    std::size_t hash = 14695981039346656037ull;
    // The cast keeps a negative value from sign-extending into the upper half of a 64-bit hash.
    for (std::int32_t value : values)
        hash = (hash ^ static_cast<std::uint32_t>(value)) * 1099511628211ull;
    return hash ^ values.size();
}

}  // namespace game::save_format
