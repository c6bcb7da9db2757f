#pragma once

#include "core/platform/FileSet.h"
#include "core/settings/OptionRecords.h"

#include <QString>
#include <cstdint>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

/// The fields of the options' records (1 to 6) as values a table can hold: the
/// options dialog's layout table binds each control to its field with one, and
/// the options the settings file has no room for are listed by key with one.
namespace Settings {

/// The option records, in the order the settings take-over sets them.
enum class Record { None, Folders, Panel, Digits, Names, Sounds, Preview };

/// What a field holds: a number (a check value, an option button's flag or a
/// list index), a colour or a text.
enum class Value { None, Number, Colour, Text };

/// The place of a field in one settings buffer.
using FieldRef = std::variant<int16_t*, Colour*, QString*>;

/// A field of one of the option records, to be found in any settings buffer.
struct Field {
    Record record = Record::None;
    Value value = Value::None;
    FieldRef (*at)(SettingsBuffer&) = nullptr;

    constexpr bool bound() const { return value != Value::None; }
};

namespace detail {

template <class R> struct RecordOf;
template <> struct RecordOf<FolderInfo> {
    static constexpr Record id = Record::Folders;
    static constexpr FolderInfo SettingsBuffer::*in = &SettingsBuffer::folderInfo;
};
template <> struct RecordOf<PanelInfo> {
    static constexpr Record id = Record::Panel;
    static constexpr PanelInfo SettingsBuffer::*in = &SettingsBuffer::panelInfo;
};
template <> struct RecordOf<DegitInfo> {
    static constexpr Record id = Record::Digits;
    static constexpr DegitInfo SettingsBuffer::*in = &SettingsBuffer::degitInfo;
};
template <> struct RecordOf<ChimeiInfo> {
    static constexpr Record id = Record::Names;
    static constexpr ChimeiInfo SettingsBuffer::*in = &SettingsBuffer::chimeiInfo;
};
template <> struct RecordOf<SoundInfo> {
    static constexpr Record id = Record::Sounds;
    static constexpr SoundInfo SettingsBuffer::*in = &SettingsBuffer::soundInfo;
};
template <> struct RecordOf<SeiriPrevInfo> {
    static constexpr Record id = Record::Preview;
    static constexpr SeiriPrevInfo SettingsBuffer::*in = &SettingsBuffer::seiriPrevInfo;
};

template <class> struct MemberOf;
template <class R, class T> struct MemberOf<T R::*> {
    using Record = R;
    using Type = T;
};

/// What a field of type T holds; for an element of an array field, what the
/// element holds.
template <class T, int element = -1> constexpr Value valueOf() {
    if constexpr (element >= 0) {
        return valueOf<typename T::value_type>();
    } else if constexpr (std::is_same_v<T, int16_t>) {
        return Value::Number;
    } else if constexpr (std::is_same_v<T, Colour>) {
        return Value::Colour;
    } else {
        static_assert(std::is_same_v<T, QString>, "an option is a number, a colour or a text");
        return Value::Text;
    }
}

} // namespace detail

/// The field member of an option record (&PanelInfo::leadingZero); for an
/// array field, its element (field<&PanelInfo::panelFile, 2>()).
template <auto member, int element = -1> constexpr Field field() {
    using Member = detail::MemberOf<decltype(member)>;
    using Record = typename Member::Record;
    using Type = typename Member::Type;
    return {detail::RecordOf<Record>::id, detail::valueOf<Type, element>(),
            [](SettingsBuffer& b) -> FieldRef {
                auto& value = (b.*detail::RecordOf<Record>::in).*member;
                if constexpr (element < 0) {
                    return &value;
                } else {
                    return &value[static_cast<size_t>(element)];
                }
            }};
}

/// An option the settings file has no room for: its bytes are fixed, so the
/// option is kept under key in the extra settings beside it ("417.ini").
struct ExtraOption {
    const char* key; ///< "Group/Name"
    Field field;
};

/// The options kept in the extra settings; a new option that is not in the
/// settings file takes one line here: {"Group/Name", field<&Record::member>()}.
inline const std::vector<ExtraOption> kExtraOptions = {};

/// Reads the options of table from the extra settings at path into b. A key
/// that is missing or holds no value its field can take (no 16-bit number for
/// a number, no unsigned 32-bit one for a colour) leaves the field as it is,
/// its default on a first start. Whether a control takes a value is for the
/// control to say.
void readExtraOptions(const QString& path, SettingsBuffer& b, std::span<const ExtraOption> table);
/// Writes the options of table from b into the extra settings at path, keeping
/// what else the file holds (IniFile::write: the old file stays on failure).
/// An empty table writes nothing, not even the file.
platform::WriteResult writeExtraOptions(const QString& path, const SettingsBuffer& b,
                                        std::span<const ExtraOption> table);

} // namespace Settings
